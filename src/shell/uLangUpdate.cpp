#include "uLangUpdate.h"
#include "uAbout.h"

#include "uMain.h"
#include "uMainRibbon.h"

#include "instruments/uPXControls.h"
#include "persistence/uFileHandling.h"
#include "portpage/uInterfaceSheet.h"
#include "properties/uPropertyEditor.h"
#include "protocol/uTerminal.h"
#include "sheets/uChannelTable.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "sheets/uTabLeiste.h"
#include "terminal/uCons.h"
#include "terminal/uTerm.h"
#include "uikit/uLangStrings.h"

#include <QFile>

namespace {

// A catalogue is a few hundred kilobytes; anything much larger is not ours.
constexpr qint64 MaxCatalogueSize = 4 * 1024 * 1024;

TLangCode CodeOf(const QString& code)
{
    if (code == QLatin1String("en"))
        return TLangCode::En;
    if (code == QLatin1String("zh"))
        return TLangCode::Zh;
    return TLangCode::De;
}

QString NameOf(TLangCode code)
{
    switch (code) {
    case TLangCode::En:
        return QStringLiteral("en");
    case TLangCode::Zh:
        return QStringLiteral("zh");
    case TLangCode::De:
        break;
    }
    return QStringLiteral("de");
}

} // namespace

QString TLanguage::ResourceName(const QString& code)
{
    return QStringLiteral(":/lang/Plexato.") + code + QStringLiteral(".po");
}

TPoCatalog TLanguage::LoadCatalogue(const QString& code)
{
    QFile file(ResourceName(code));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCatalogueSize)
        return {};
    return TPoCatalog::Parse(file.readAll());
}

void TLanguage::SetLanguage(TMainForm& form, const QString& code)
{
    form.ClosePropertyPanel();
    const TLangCode lang = CodeOf(code);
    TLangTexts::SetCurrent(lang);
    TLangTexts::SetCatalogue(LoadCatalogue(NameOf(lang)));
    UpdateAllTexts(form);
}

void TLanguage::UpdateAllTexts(TMainForm& form)
{
    MenueLangUpdate(form);
    // The instrument listings in the kinds' order, then the property panel's
    // own texts; the panel stays closed.
    form.RebuildListings();
    // Pages that are built on first show do not exist yet and take the
    // current language when they are built.
    if (form.InterfaceSheet)
        form.InterfaceSheet->LangUpdate();
    if (form.TerminalSheet)
        form.TerminalSheet->LangUpdate();
    if (form.FCons)
        form.FCons->UpdateMarks();
    if (form.FChannelList)
        form.FChannelList->LanguageChanged();
    // The sheet background listing is built each time it is shown.
    // The about box is built on first use and then takes the language itself.
    if (form.FAbout)
        form.FAbout->UpdateTexts();
    form.SetFileHandlingTexts();
    form.FFileHandling->LanguageChanged();
    if (form.FFileHandling->CurrentAppTitle() == TFileHandling::AppTitle)
        form.FFileHandling->UpdateTitle(false);
    form.update();
    InstrumentsLanguageChanged();
}

void TLanguage::MenueLangUpdate(TMainForm& form)
{
    // Tabs, ribbon buttons, group captions, help boxes and the menus.
    form.SetRibbonTexts();
    form.LayoutRibbon();
    if (TRunSheet* run = TRunSheet::Instance()) {
        if (auto* tabs = dynamic_cast<TTabLeiste*>(run->TabBar()))
            tabs->LanguageChanged();
        run->LanguageChanged();
    }
    const bool connected = form.FTerminal && form.FTerminal->IsConnected();
    form.SetStatusText(
        int(connected ? TConnectionState::Connected : TConnectionState::Disconnected));
}

void TLanguage::InstrumentsLanguageChanged()
{
    for (TSheet* sheet : SheetList())
        for (TPXElement* element : sheet->Instruments())
            element->LanguageChanged();
}
