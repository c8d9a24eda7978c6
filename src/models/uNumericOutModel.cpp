/*
 * Models a numeric output field: the user types into the edit text, AcceptsTyped filters the keys,
 * and Send parses the text and passes it unchanged to SendOut as an F frame on the channel its
 * formula names. OutFrame builds the same frame without sending it. The display setters inform the
 * view through NameChanged or Notify.
 */
#include "uNumericOutModel.h"

#include "models/uNumericDispModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "protocol/uConvert.h"
#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

TNumericOutModel::TNumericOutModel()
{
    TypeCode = tcNumericOut;
    ClassTag = "PXNumericOut";
    IoKind = ioOut;
    IsNumber = true;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TNumericOutModel::Reset()
{
    // An output has no initial value; the typed number stays.
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

QString TNumericOutModel::CaptionText() const
{
    return PXCaptionText(*this, FShowName, FShowSource);
}

QString TNumericOutModel::ShownUnit() const
{
    return FShowUnit ? FUnitText : QString();
}

bool TNumericOutModel::AcceptsTyped(QChar c) const
{
    const char16_t u = c.unicode();
    // Digits and the minus sign are always allowed; IntOnly bars only ',', '.', 'E' and 'e'. With
    // IntOnly on, typing '5' passes and ',' is refused.
    if ((u >= u'0' && u <= u'9') || u == u'-')
        return true;
    return !FIntOnly && (u == u',' || u == u'.' || u == u'E' || u == u'e');
}

std::string TNumericOutModel::OutFrame() const
{
    if (!FormulaOk)
        return {};
    const std::string text = FEditText.toStdString();
    double number = 0;
    // Parsing serves only as a check: number is never used, and the text itself goes into the
    // frame.
    if (!ParseFloatText(text, number))
        return {};
    // The text goes out exactly as typed; only a frame the protocol could
    // not carry is refused.
    std::string frame = ComposeFrame(OutChannel, 'F', text);
    // The same MaxFrameLength check that SendOut applies.
    if (frame.size() > size_t(MaxFrameLength))
        return {};
    return frame;
}

TNumericOutModel::TSendResult TNumericOutModel::Send()
{
    // The text goes out exactly as typed, once it reads as a number.
    const std::string text = FEditText.toStdString();
    double number = 0;
    // An unparseable text is passed as no value, which SendOut reports as rejected while the table
    // is connected and as not sent otherwise.
    if (!ParseFloatText(text, number))
        return SendOut(*this, 'F', std::nullopt);
    // The model is its own output, so its own formula's channel is the target.
    return SendOut(*this, 'F', text);
}

void TNumericOutModel::SetUnitText(const QString& unit)
{
    FUnitText = PXCutText(unit, MaxUnitLength);
    NameChanged();
}

void TNumericOutModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TNumericOutModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TNumericOutModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    NameChanged();
}

void TNumericOutModel::SetIntOnly(bool intOnly)
{
    FIntOnly = intOnly;
    // Changing the flag leaves the text already typed alone; it only affects further keys through
    // AcceptsTyped.
    Notify(TPXAspect::Kind);
}

void TNumericOutModel::SetEditText(const QString& text)
{
    FEditText = text;
    Notify(TPXAspect::Kind);
}

void TNumericOutModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

void TNumericOutModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using O = TNumericOutModel;
    PXEntries::Name(set);
    PXEntries::Source(set);
    PXTextEntry<O>(set, "unit", &O::UnitText, &O::SetUnitText);
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("showName", PXAs<O>(&O::ShowName), PXAs<O>(&O::SetShowName));
    set.Bool("showSource", PXAs<O>(&O::ShowSource), PXAs<O>(&O::SetShowSource));
    set.Bool("showUnit", PXAs<O>(&O::ShowUnit), PXAs<O>(&O::SetShowUnit));
    set.Bool("intOnly", PXAs<O>(&O::IntOnly), PXAs<O>(&O::SetIntOnly));
    set.Font("font", PXAs<O>(&O::Font), PXAs<O>(&O::SetFont));
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    // The edit text is stored with the other entries, so the typed number comes back on a load.
    PXTextEntry<O>(set, "edittext", &O::EditText, &O::SetEditText);
}
