/*
 * Keeps the current language and its catalogue in file-scope state. Lookup asks the catalogue
 * first, then picks the German or English text by language.
 */
#include "uLangStrings.h"

namespace {
TLangCode currentCode = TLangCode::De;
TPoCatalog catalogue;
} // namespace

TLangCode TLangTexts::Current()
{
    return currentCode;
}

void TLangTexts::SetCurrent(TLangCode code)
{
    currentCode = code;
    // This drops the old catalogue, so SetCatalogue must come after SetCurrent or its texts are
    // lost.
    catalogue = TPoCatalog();
}

void TLangTexts::SetCatalogue(TPoCatalog texts)
{
    catalogue = std::move(texts);
}

QString TLangTexts::Lookup(const char* id, const char* german, const char* english)
{
    if (!catalogue.IsEmpty()) {
        // The German text is only built when the identifier is unknown.
        QString text = catalogue.ById(QLatin1String(id));
        if (text.isEmpty())
            text = catalogue.ByMsgId(QString::fromUtf8(german));
        if (!text.isEmpty())
            return text;
    }
    switch (currentCode) {
    case TLangCode::De:
        return QString::fromUtf8(german);
    case TLangCode::En:
    case TLangCode::Zh:
        return QString::fromUtf8(english);
    }
    // Reached only by a value outside the enum.
    return QString::fromUtf8(german);
}
