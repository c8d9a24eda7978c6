/*
 * Models an in/out channel: each incoming result is stored through the base class and then, when
 * both formulas are valid, sent on through the attached output model, with refusals counted per
 * session. The constructor binds FOutput to that attached model, Connected clears the count, and
 * SetShowName keeps the box height in step with the name line.
 */
#include "uInOutModel.h"

#include <memory>

// A reference member can only be bound here, so the attached output is created and bound before
// the body configures it.
TInOutModel::TInOutModel() : FOutput(Attach(std::make_unique<TAttachedPXModel>(*this)))
{
    TypeCode = tcNone;
    ClassTag = "PXInOut";
    IoKind = ioInOut;
    WantsConnectEvents = true;
    RefreshByTimer = false;
    HideInRun = true;
    FOutput.ClassTag = "PXInOutLineOut";
    FOutput.IoKind = ioOut;
    FOutput.RefreshByTimer = false;
    SetWidth(DefaultWidth);
    SetHeight(HeightWithName);
    SetFrameWidth(DefaultFrameWidth);
    SetFrameColor(BoxColor);
    SetBackColor(BoxColor);
    SetName(PXModelText("upxinout.siodefname", "E/A-Kanal", "I/O-Channel"));
}

void TInOutModel::SetValue(double x)
{
    TPXModel::SetValue(x);
    if (!FormulaOk || !FOutput.FormulaOk)
        return; // computed all the same; there is nowhere to send it
    // SendNumber refuses non-finite numbers, which Forward then counts.
    Forward(SendNumber(FOutput, x));
}

void TInOutModel::SetText(const std::string& s)
{
    TPXModel::SetText(s);
    if (!FormulaOk || !FOutput.FormulaOk)
        return;
    Forward(SendOut(FOutput, 'S', s));
}

void TInOutModel::Forward(TSendResult result)
{
    // With a valid output channel, a refusal means the result has no frame:
    // it is counted, so a user can see what did not go on.
    if (result == SendRejected)
        FRefused.fetch_add(1, std::memory_order_relaxed);
}

void TInOutModel::Connected()
{
    // Cleared before the repaint so the new session starts at zero.
    FRefused.store(0, std::memory_order_relaxed);
    Notify(TPXAspect::Value);
}

void TInOutModel::Disconnected()
{
    Notify(TPXAspect::Value);
}

void TInOutModel::SetOutSource(const QString& source)
{
    FOutput.SetSource(source);
    SourceChanged();
}

void TInOutModel::SetShowName(bool show)
{
    // Skipping an unchanged flag avoids a needless resize and repaint.
    if (show == FShowName)
        return;
    FShowName = show;
    SetHeight(show ? HeightWithName : HeightWithoutName);
    Notify(TPXAspect::Layout);
    NameChanged();
}

QString TInOutModel::NameText() const
{
    return FShowName ? Name() : QStringLiteral(" ");
}

TColor TInOutModel::StateColor() const
{
    if (FormulaEmpty && FOutput.FormulaEmpty)
        return FormulaEmptyColor;
    return FormulaOk && (FOutput.FormulaOk || FOutput.FormulaEmpty) ? FormulaOkColor
                                                                    : FormulaInvalidColor;
}

void TInOutModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using I = TInOutModel;
    PXEntries::Name(set);
    // The input formula is stored under "inSource" so it stays apart from the "outSource" key
    // below.
    PXEntries::Source(set, "inSource");
    PXTextEntry<I>(set, "outSource", &I::OutSource, &I::SetOutSource);
    set.Bool("showDenom", PXAs<I>(&I::ShowName), PXAs<I>(&I::SetShowName));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("hideInRun", PXAs<I>(&I::HideInRunView), PXAs<I>(&I::SetHideInRunView));
}
