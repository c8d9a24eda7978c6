#include "uLangStrings.h"

namespace {
TLangCode currentCode = TLangCode::De;
QHash<QString, QString> catalogues[3];
} // namespace

TLangCode TLangTexts::Current()
{
    return currentCode;
}

void TLangTexts::SetCurrent(TLangCode code)
{
    currentCode = code;
}

void TLangTexts::SetCatalogue(TLangCode code, QHash<QString, QString> texts)
{
    catalogues[static_cast<int>(code)] = std::move(texts);
}

QString TLangTexts::Lookup(const char* id, const char* german, const char* english)
{
    const auto& catalogue = catalogues[static_cast<int>(currentCode)];
    const auto found = catalogue.constFind(QLatin1String(id));
    if (found != catalogue.constEnd())
        return *found;
    switch (currentCode) {
    case TLangCode::De:
        return QString::fromUtf8(german);
    case TLangCode::En:
    case TLangCode::Zh:
        return QString::fromUtf8(english);
    }
    return QString::fromUtf8(german);
}
