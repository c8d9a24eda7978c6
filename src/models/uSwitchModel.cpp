#include "uSwitchModel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

TSwitchModel::TSwitchModel()
{
    TypeCode = tcSwitch;
    ClassTag = "PXSwitch";
    IoKind = ioOut;
    RefreshByTimer = false;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    FCaptions[0] = QStringLiteral("Aus");
    FCaptions[1] = QStringLiteral("Ein");
    FPressed[0] = true;
    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TSwitchModel::NameChanged()
{
    UpdateLabelSpace();
    TPXModel::NameChanged();
}

void TSwitchModel::SourceChanged()
{
    UpdateLabelSpace();
    TPXModel::SourceChanged();
}

// ---------------------------------------------------------------------------
// Clicks

bool TSwitchModel::Pressed(int32_t i) const
{
    return i >= 0 && i < MaxSwitches && FPressed[size_t(i)];
}

void TSwitchModel::SetPressed(int32_t i, bool pressed)
{
    if (i >= 0 && i < MaxSwitches)
        FPressed[size_t(i)] = pressed;
}

std::optional<TSwitchModel::TSendResult> TSwitchModel::Click(int32_t i)
{
    if (i < 0 || i >= FCount)
        return std::nullopt;
    std::string value;
    switch (FMode) {
    case ModeXor:
        // The selected element may have been released in another mode
        // before the bar became a radio group: then the click presses it
        // again and says so, rather than leaving no element pressed.
        if (i == FSelected && Pressed(i))
            return std::nullopt;
        SetPressed(FSelected, false);
        FSelected = i;
        SetPressed(i, true);
        value = std::to_string(i);
        break;
    case ModeSwitchBar:
        SetPressed(i, !Pressed(i));
        value = std::to_string(i) + (Pressed(i) ? "1" : "0");
        break;
    default: { // DIP switch
        SetPressed(i, !Pressed(i));
        int32_t sum = 0;
        for (int32_t k = 0; k < FCount; ++k)
            if (Pressed(k))
                sum += 1 << k;
        value = std::to_string(sum);
        break;
    }
    }
    // The states change even when nothing can be sent.
    Notify(TPXAspect::Kind);
    return SendOut(*this, 'F', value);
}

// ---------------------------------------------------------------------------
// Caption and layout

QString TSwitchModel::CaptionText() const
{
    return PXJoinCaption(Name(), FShowName, Source(), FShowSource, QStringLiteral("="),
                         QStringLiteral("="));
}

void TSwitchModel::SetCaptionTextHeight(int32_t h)
{
    h = std::max(h, 0);
    if (h == FCaptionTextHeight)
        return;
    FCaptionTextHeight = h;
    UpdateLabelSpace();
    Notify(TPXAspect::Layout);
}

void TSwitchModel::UpdateLabelSpace()
{
    const int32_t space = CaptionShown() ? FCaptionTextHeight + CaptionPadding : 0;
    if (space == FLabelSpace)
        return;
    // The elements keep their size: the instrument takes or gives back the
    // caption line's height.
    const int32_t grow = space - FLabelSpace;
    FLabelSpace = space;
    SetHeight(Height() + grow);
}

QRect TSwitchModel::ElementRect(int32_t i) const
{
    if (i < 0 || i >= FCount)
        return {};
    const int32_t f = FrameWidth();
    const int32_t top = f + FLabelSpace;
    const int32_t availW = std::max(Width() - 2 * f, 0);
    const int32_t availH = std::max(Height() - top - f, 0);
    // The first `rest` elements take one pixel more, so the elements fill
    // the room exactly.
    const int32_t along = FVertical ? availH : availW;
    const int32_t size = along / FCount;
    const int32_t rest = along % FCount;
    const int32_t start = i * size + std::min(i, rest);
    const int32_t extent = size + (i < rest ? 1 : 0);
    if (FVertical)
        return QRect(f, top + start, availW, extent);
    return QRect(f + start, top, extent, availH);
}

// ---------------------------------------------------------------------------
// Accessors

void TSwitchModel::SetSwitchCount(int32_t n)
{
    n = std::clamp(n, int32_t(1), MaxSwitches);
    if (n == FCount)
        return;
    FCount = n;
    Notify(TPXAspect::Layout);
}

void TSwitchModel::SetMode(int32_t m)
{
    // A mode from a damaged file or another program's value would leave
    // every click on the DIP path; the known modes only.
    FMode = std::clamp(m, int32_t(ModeXor), int32_t(ModeDip));
    Notify(TPXAspect::Kind);
}

void TSwitchModel::SetVertical(bool vertical)
{
    if (vertical == FVertical)
        return;
    const QRect element = ElementRect(0);
    const int32_t f = FrameWidth();
    FVertical = vertical;
    // The elements keep their size; the instrument turns around them.
    if (vertical) {
        SetWidth(2 * f + element.width());
        SetHeight(element.height() * FCount + 2 * f + FLabelSpace);
    } else {
        SetWidth(element.width() * FCount + 2 * f);
        SetHeight(2 * f + element.height() + FLabelSpace);
    }
    Notify(TPXAspect::Layout);
}

void TSwitchModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TSwitchModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

QString TSwitchModel::Caption(int32_t i) const
{
    return i >= 0 && i < MaxSwitches ? FCaptions[size_t(i)] : QString();
}

void TSwitchModel::SetCaption(int32_t i, const QString& caption)
{
    if (i < 0 || i >= FCount || FCaptions[size_t(i)] == caption)
        return;
    FCaptions[size_t(i)] = caption;
    Notify(TPXAspect::Kind);
}

void TSwitchModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

// ---------------------------------------------------------------------------

void TSwitchModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using S = TSwitchModel;
    // The count's getter runs right before the captions are written and
    // decides which of them are.
    auto captions = std::make_shared<std::vector<TFLEintrag*>>();
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.Bool("showDenom", PXAs<S>(&S::ShowName), PXAs<S>(&S::SetShowName));
    set.Bool("showSource", PXAs<S>(&S::ShowSource), PXAs<S>(&S::SetShowSource));
    set.Enum("orientation", {"horz", "vert"}, PXAs<S>([](S& s) { return s.Vertical() ? 1 : 0; }),
             PXAs<S>([](S& s, int32_t v) { s.SetVertical(v != 0); }));
    set.Enum("mode", {"xor", "switchbar", "dipSwitch"}, PXAs<S>(&S::Mode), PXAs<S>(&S::SetMode));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Integer("switchQty", PXAs<S>([captions](S& s) {
                    TFLSet::ActivateFamily(*captions, s.SwitchCount());
                    return s.SwitchCount();
                }),
                PXAs<S>(&S::SetSwitchCount));
    // The file names the elements from 0 ("caption0"), the numbered
    // entries count from 1: entry n holds element n − 1.
    for (int n = 1; n <= MaxSwitches; ++n)
        captions->push_back(&set.String("caption" + std::to_string(n - 1), PXAs<S>([](S& s, int k) {
                                            return s.Caption(k - 1).toStdString();
                                        }),
                                        PXAs<S>([](S& s, int k, const std::string& v) {
                                            s.SetCaption(k - 1, QString::fromStdString(v));
                                        }))
                                 .Numbered(n, n <= DefaultCount));
    set.Font("font", PXAs<S>(&S::Font), PXAs<S>(&S::SetFont));
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
