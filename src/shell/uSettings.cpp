#include "uSettings.h"

#include "properties/uPropertyAccess.h"
#include "terminal/uCons.h"

#include <QAbstractButton>
#include <QFontInfo>

#include <algorithm>

namespace {

// A damaged file must not make the console lay out glyphs metres high.
constexpr int MaxFontPoints = 200;

} // namespace

TSettings::TSettings(TProjectModel& project, TCons& cons, TConsoleSheet& sheet,
                     TSettingsLinks links)
    : Project(project), Cons(cons), Sheet(sheet), Links(std::move(links))
{
    Project.Hooks.GeneralChanged = [this](TGeneralKey key) {
        Apply(key);
    };
    Project.Hooks.CollectGeneral = [this] {
        Collect();
    };
    // The start values, whatever an earlier window of the same project left.
    Project.General = TGeneralSettings();
    Apply(TGeneralKey::ConsoleFont);
    Apply(TGeneralKey::ConsoleBackColor);
}

TSettings::~TSettings()
{
    Project.Hooks.GeneralChanged = nullptr;
    Project.Hooks.CollectGeneral = nullptr;
}

void TSettings::Collect()
{
    TGeneralSettings& g = Project.General;
    // ShowCompileState and Reconnect follow their check boxes as they change.
    g.ConsoleActive = Cons.Active();
    g.ConsoleRecActive = Cons.Recording();
    g.ConsoleRecFile = Cons.FileName().toStdString();
    g.ConsoleFont = StoredFontOf(Sheet.Memo1->font(), FromQColor(Sheet.TextColor()));
    g.ConsoleBackColor = FromQColor(Sheet.BackColor());
}

void TSettings::Apply(TGeneralKey key)
{
    const TGeneralSettings& g = Project.General;
    switch (key) {
    case TGeneralKey::ShowCompileState:
        // A change of the box shows or hides the formula states.
        if (Links.CompileStateBox)
            Links.CompileStateBox->setChecked(g.ShowCompileState);
        break;
    case TGeneralKey::ConsoleActive:
        if (Links.ConsoleActiveBox)
            Links.ConsoleActiveBox->setChecked(g.ConsoleActive);
        Cons.SetActive(g.ConsoleActive);
        break;
    case TGeneralKey::ConsoleRecActive:
        if (Links.ConsoleRecordBox)
            Links.ConsoleRecordBox->setChecked(g.ConsoleRecActive);
        Cons.SetRecording(g.ConsoleRecActive);
        break;
    case TGeneralKey::ConsoleRecFile:
        Cons.SetStoredFileName(QString::fromStdString(g.ConsoleRecFile));
        break;
    case TGeneralKey::ConsoleFont:
        Sheet.Memo1->setFont(FontOf(g.ConsoleFont));
        Sheet.SetTextColor(ToQColor(g.ConsoleFont.Color));
        if (Links.FillFontSwatch)
            Links.FillFontSwatch(g.ConsoleFont.Color);
        break;
    case TGeneralKey::ConsoleBackColor:
        Sheet.SetBackColor(ToQColor(g.ConsoleBackColor));
        if (Links.FillBackSwatch)
            Links.FillBackSwatch(g.ConsoleBackColor);
        break;
    case TGeneralKey::Reconnect:
        if (Links.ReconnectBox)
            Links.ReconnectBox->setChecked(g.Reconnect);
        break;
    }
}

QFont TSettings::FontOf(const TFontSpec& stored)
{
    // A size the file leaves out takes the console's start size; a huge one
    // is bounded.
    TFontSpec bounded = stored;
    bounded.Size = std::min(stored.Size > 0 ? stored.Size : TGeneralSettings().ConsoleFont.Size,
                            MaxFontPoints);
    return FontFromStored(bounded).Font;
}

TFontSpec TSettings::StoredFontOf(const QFont& font, TColor color)
{
    TFontSpec stored = SpecFromFont({font, color});
    // A font given in pixels reports no point size; its size on this screen
    // counts.
    if (font.pointSizeF() <= 0)
        stored.Size = std::max(1, int(QFontInfo(font).pointSizeF() + 0.5));
    return stored;
}
