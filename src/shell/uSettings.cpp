#include "uSettings.h"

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
    // ShowCompileState follows the check box as it changes.
    g.ConsoleActive = Cons.Active();
    g.ConsoleRecActive = Cons.Recording();
    g.ConsoleRecFile = Cons.FileName().toStdString();
    g.ConsoleFont = SpecOf(Sheet.Memo1->font(), FromQColor(Sheet.TextColor()));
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
    }
}

QFont TSettings::FontOf(const TFontSpec& spec)
{
    QFont font;
    if (!spec.Name.empty() && spec.Name != "default")
        font.setFamily(QString::fromStdString(spec.Name));
    const int points = spec.Size > 0 ? spec.Size : TGeneralSettings().ConsoleFont.Size;
    font.setPointSize(std::min(points, MaxFontPoints));
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setStrikeOut(spec.StrikeOut);
    font.setUnderline(spec.Underline);
    return font;
}

TFontSpec TSettings::SpecOf(const QFont& font, TColor color)
{
    TFontSpec spec;
    spec.Name = font.family().toStdString();
    // A font given in pixels reports no point size; its size on this screen
    // counts.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    spec.Size = std::max(1, int(points + 0.5));
    spec.Color = color;
    spec.Bold = font.bold();
    spec.Italic = font.italic();
    spec.StrikeOut = font.strikeOut();
    spec.Underline = font.underline();
    return spec;
}
