/*
 * Implements the push button model: a number-free output that the periodic refresh does not poll.
 * It turns each user action into one frame on its channel. Click sends for modes 0, 2 and 3. Press
 * and EndPress handle mode 1 and are linked by FHeld. Name, formula and show-flag changes all pass
 * through NameChanged or SourceChanged, which clear the pending first caption. DescribeSet writes
 * the free text and free number entries only in the mode that uses them.
 */
#include "uButtonModel.h"

#include <algorithm>
#include <memory>
#include <string>

TButtonModel::TButtonModel()
{
    TypeCode = tcButton;
    ClassTag = "PXButton";
    IoKind = ioOut;
    RefreshByTimer = false;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TButtonModel::SetMode(int32_t mode)
{
    // Example: -1 becomes ModeStandard and 7 becomes ModeFreeNumber.
    FMode = std::clamp(mode, int32_t(ModeStandard), int32_t(ModeFreeNumber));
    Notify(TPXAspect::Kind);
}

void TButtonModel::SetFreeText(const QString& text)
{
    FFreeText = text;
    Notify(TPXAspect::Kind);
}

void TButtonModel::SetFreeNumber(double number)
{
    FFreeNumber = number;
    Notify(TPXAspect::Kind);
}

void TButtonModel::SetShowName(bool show)
{
    FShowName = show;
    // The show flags report through NameChanged, so they also end the pending first caption.
    NameChanged();
}

void TButtonModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TButtonModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

void TButtonModel::NameChanged()
{
    // The flag is cleared before the base class reports the change, so any listener already sees
    // it cleared.
    FCaptionPending = false;
    TPXModel::NameChanged();
}

void TButtonModel::SourceChanged()
{
    FCaptionPending = false;
    TPXModel::SourceChanged();
}

QString TButtonModel::CaptionText() const
{
    return PXJoinCaption(Name(), FShowName, Source(), FShowSource, QStringLiteral(" =>"),
                         QStringLiteral("=>"));
}

std::optional<TPXModel::TSendResult> TButtonModel::Click()
{
    switch (FMode) {
    case ModeStandard:
        return SendOut(*this, 'F', "1");
    case ModeFreeText:
        return SendOut(*this, 'S', FFreeText.toStdString());
    case ModeFreeNumber:
        return SendNumber(*this, FFreeNumber);
    default:
        // Only ModeOnOff reaches this branch, because SetMode keeps the mode within 0..3.
        return std::nullopt; // on/off sent its frames on the way down and up
    }
}

std::optional<TPXModel::TSendResult> TButtonModel::Press()
{
    if (FMode != ModeOnOff || FHeld)
        return std::nullopt;
    // Held is set before the send and whatever its result, so a later EndPress still sends "F0".
    FHeld = true;
    return SendOut(*this, 'F', "1");
}

std::optional<TPXModel::TSendResult> TButtonModel::EndPress()
{
    // The mode is not checked, so a press that began in mode 1 still ends with "F0" after a mode
    // change.
    if (!FHeld)
        return std::nullopt;
    FHeld = false;
    return SendOut(*this, 'F', "0");
}

void TButtonModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using B = TButtonModel;
    // The mode's getter runs right before the two keys that depend on it are
    // written and decides whether they are.
    auto text = std::make_shared<TFLEintrag*>(nullptr);
    // Both slots are filled just after the mode entry is registered, and the mode getter reads
    // them through the shared pointers. Both entries start inactive, so only the getter can switch
    // them on.
    auto number = std::make_shared<TFLEintrag*>(nullptr);
    PXEntries::Name(set);
    PXEntries::Source(set);
    // The name flag is stored under the key "showDenom".
    set.Bool("showDenom", PXAs<B>(&B::ShowName), PXAs<B>(&B::SetShowName));
    set.Bool("showSource", PXAs<B>(&B::ShowSource), PXAs<B>(&B::SetShowSource));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Enum("mode", {"standard", "doubleNotify", "freeText", "freeNumber"},
             PXAs<B>([text, number](B& b) {
                 (*text)->Active = b.Mode() == ModeFreeText;
                 (*number)->Active = b.Mode() == ModeFreeNumber;
                 return b.Mode();
             }),
             PXAs<B>(&B::SetMode));
    *text = &PXTextEntry<B>(set, "freeText", &B::FreeText, &B::SetFreeText);
    (*text)->Active = false;
    *number = &set.Real("freeNumber", PXAs<B>(&B::FreeNumber), PXAs<B>(&B::SetFreeNumber));
    (*number)->Active = false;
    set.Font("font", PXAs<B>(&B::Font), PXAs<B>(&B::SetFont));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
