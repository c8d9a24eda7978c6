#include "uLedModel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

TLedModel::TLedModel()
{
    TypeCode = tcLED;
    ClassTag = "PXLed";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = CaptionColor;
    SetWidth(DefaultSize);
    SetHeight(DefaultSize);
}

void TLedModel::SetColorQty(int32_t n)
{
    n = std::clamp(n, int32_t(1), MaxColors);
    if (n == FColorQty)
        return;
    FColorQty = n;
    // The same value may select another colour now.
    Notify(TPXAspect::Look);
}

TColor TLedModel::LedColor(int32_t i) const
{
    return i >= 0 && i <= MaxColors ? FColors[size_t(i)] : FColors[0];
}

void TLedModel::SetLedColor(int32_t i, TColor color)
{
    if (i < 0 || i > MaxColors)
        return;
    FColors[size_t(i)] = color;
    // The face is painted again at once from the current value. Value itself
    // is left alone: the decoding thread is its only writer.
    Notify(TPXAspect::Look);
}

void TLedModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TLedModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TLedModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

QString TLedModel::CaptionText() const
{
    return PXJoinCaption(Name(), FShowName, Source(), FShowSource, QStringLiteral("="),
                         QStringLiteral("="));
}

int32_t TLedModel::ShownIndex() const
{
    return PXIndexOf(Value.load(std::memory_order_relaxed), FColorQty);
}

TColor TLedModel::ShownColor() const
{
    return FColors[size_t(ShownIndex())];
}

void TLedModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using L = TLedModel;
    // The count's getter runs right before the colours are written and
    // decides which of them are; a load applies every colour key it finds.
    auto family = std::make_shared<std::vector<TFLEintrag*>>();
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.Bool("showDenom", PXAs<L>(&L::ShowName), PXAs<L>(&L::SetShowName));
    set.Bool("showSource", PXAs<L>(&L::ShowSource), PXAs<L>(&L::SetShowSource));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Integer("colorQty", PXAs<L>([family](L& l) {
                    TFLSet::ActivateFamily(*family, l.ColorQty());
                    return l.ColorQty();
                }),
                PXAs<L>(&L::SetColorQty));
    set.Color("ledOff", PXAs<L>(&L::DarkColor), PXAs<L>(&L::SetDarkColor));
    for (int n = 1; n <= MaxColors; ++n)
        family->push_back(&set.Color("ledColor" + std::to_string(n), PXAs<L>(&L::LedColor),
                                     PXAs<L>(&L::SetLedColor))
                               .Numbered(n, n == 1));
    set.Font("font", PXAs<L>(&L::Font), PXAs<L>(&L::SetFont));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
