/*
 * Formats a number display: PXCaptionText builds the caption, PXNumberText turns the value into
 * text with the chosen decimals, and the display model combines them with its unit, font and show
 * flags. Setters that change the value text call Refresh, and those that change the caption call
 * NameChanged.
 */
#include "uNumericDispModel.h"

#include "protocol/uConvert.h"

#include <algorithm>

QString PXCaptionText(const TPXModel& e, bool showName, bool showSource)
{
    QString caption;
    // Each part gets its own "=": name "T" and formula "#3" both shown give "T=#3="; an empty part
    // is left out together with its sign.
    if (showName && !e.Name().isEmpty())
        caption = e.Name() + "=";
    if (showSource && !e.Source().isEmpty())
        caption += e.Source() + "=";
    return caption;
}

bool PXNumberText(double value, int32_t decimals, bool fixed, QString& text)
{
    std::string plain;
    // A value with no text form yields false and leaves text untouched.
    if (!TryFloatToText(value, plain))
        return false;
    text = QString::fromStdString(FormatDecimals(plain, decimals, fixed));
    return true;
}

TNumericDispModel::TNumericDispModel()
{
    TypeCode = tcNumericDisp;
    ClassTag = "PXNumericDisp";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TNumericDispModel::Reset()
{
    // Resets to zero, not to InitValue as the base Reset does.
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

QString TNumericDispModel::CaptionText() const
{
    return PXCaptionText(*this, FShowName, FShowSource);
}

bool TNumericDispModel::ValueText(QString& text) const
{
    // A text value stored by SetText has no number to show.
    if (!IsNumber.load(std::memory_order_relaxed))
        return false;
    if (!PXNumberText(Value.load(std::memory_order_relaxed), FDecimals, FFixedDecimals, text))
        return false;
    // The unit is appended directly, with no space in between.
    if (FShowUnit)
        text += FUnitText;
    return true;
}

void TNumericDispModel::SetDecimals(int32_t decimals)
{
    // For example 25 becomes 20 and -3 becomes 0.
    FDecimals = std::clamp(decimals, 0, MaxDecimals);
    // Shows the value it holds in the new form at once.
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
}

void TNumericDispModel::SetFixedDecimals(bool fixed)
{
    FFixedDecimals = fixed;
    Refresh();
}

void TNumericDispModel::SetUnitText(const QString& unit)
{
    // Cut to MaxUnitLength characters without splitting a surrogate pair.
    FUnitText = PXCutText(unit, MaxUnitLength);
    Refresh();
}

void TNumericDispModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TNumericDispModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TNumericDispModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    Refresh();
}

void TNumericDispModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

void TNumericDispModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using D = TNumericDispModel;
    PXEntries::Name(set);
    PXEntries::Source(set);
    PXTextEntry<D>(set, "unit", &D::UnitText, &D::SetUnitText);
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("showName", PXAs<D>(&D::ShowName), PXAs<D>(&D::SetShowName));
    set.Bool("showSource", PXAs<D>(&D::ShowSource), PXAs<D>(&D::SetShowSource));
    set.Bool("showUnit", PXAs<D>(&D::ShowUnit), PXAs<D>(&D::SetShowUnit));
    // The key is "decimal"; loading it goes through SetDecimals, so a stored count is clamped as
    // well.
    set.Integer("decimal", PXAs<D>(&D::Decimals), PXAs<D>(&D::SetDecimals));
    set.Bool("fixedDecimal", PXAs<D>(&D::FixedDecimals), PXAs<D>(&D::SetFixedDecimals));
    set.Font("font", PXAs<D>(&D::Font), PXAs<D>(&D::SetFont));
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
