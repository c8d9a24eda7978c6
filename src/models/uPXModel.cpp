/*
 * Provides the base model for every instrument, plus small text and index helpers. The decoding
 * thread stores results through SetValue and SetText, which raise the Changed flag; the
 * user-interface thread later calls Refresh, which clears the flag and tells the view. Sends go
 * through the project's channel table via SendOut. Attached child models follow their host onto a
 * sheet and are destroyed before it.
 */
#include "uPXModel.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"

#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

#include <algorithm>
#include <cmath>

QString PXCutText(const QString& text, int32_t n)
{
    // Counts UTF-16 units. With n of 10 and a high surrogate at index 9, the pair would be split,
    // so only 9 units are kept.
    if (text.size() <= n)
        return text;
    qsizetype end = n;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString PXJoinCaption(const QString& name, bool showName, const QString& source, bool showSource,
                      const QString& joiner, const QString& loneJoiner)
{
    // With name "T", source "#3" and "=" joiners: both shown give "T=#3", the name alone gives
    // "T", and the source alone gives "=#3".
    if (showName && showSource)
        return name + joiner + source;
    if (showName)
        return name;
    if (showSource)
        return loneJoiner + source;
    return {};
}

int32_t PXIndexOf(double value, int32_t count)
{
    // The small offset makes an exact integer pick its own index rather than the next one. With
    // count 3: 0 gives 0, 1.0 gives 1, 1.5 gives 2, and 5 gives 3.
    const double v = value - 0.000001;
    for (int32_t i = 0; i < count; ++i)
        if (v < i)
            return i;
    return count;
}

namespace {
TPXTextLookup& TextLookup()
{
    // A function-local static is created on first use, so setting a lookup works whatever the
    // order of static initialisation.
    static TPXTextLookup lookup;
    return lookup;
}
} // namespace

void SetPXTextLookup(TPXTextLookup lookup)
{
    TextLookup() = std::move(lookup);
}

QString PXModelText(const char* id, const char* german, const char* english)
{
    const TPXTextLookup& lookup = TextLookup();
    // With no lookup set, the German text is used.
    return lookup ? lookup(id, german, english) : QString::fromUtf8(german);
}

// ---------------------------------------------------------------------------

TPXModel::TPXModel() = default;

TPXModel::~TPXModel()
{
    // A receive thread must not reach an instrument that is going away.
    Unsubscribe();
    // The attached ones go first, while their host is still whole.
    while (!FAttached.empty())
        FAttached.pop_back();
    // The pointer is cleared before the view is told, so any Notify reached from ModelDestroyed
    // finds no view.
    if (TPXView* view = std::exchange(FView, nullptr))
        view->ModelDestroyed();
}

const TChannelNumbers& TPXModel::Channels() const
{
    return FChannels;
}

std::string TPXModel::Text() const
{
    // The lock is needed because SetText writes the text from the decoding thread.
    std::lock_guard guard(TextLock);
    return FText;
}

void TPXModel::Notify(TPXAspect aspect)
{
    if (FView)
        FView->ModelChanged(aspect);
}

void TPXModel::SetValue(double x)
{
    Value.store(x, std::memory_order_relaxed);
    IsNumber.store(true, std::memory_order_relaxed);
    // The release store publishes Value and IsNumber: a reader that sees Changed with acquire
    // ordering also sees both.
    Changed.store(true, std::memory_order_release);
}

void TPXModel::SetText(const std::string& s)
{
    {
        std::lock_guard guard(TextLock);
        FText = s;
    }
    IsNumber.store(false, std::memory_order_relaxed);
    Changed.store(true, std::memory_order_release);
}

void TPXModel::Refresh()
{
    // The flag is cleared before the value is read, and no read may be done
    // ahead of the clearing (a plain store lets it be on x86): otherwise a
    // value stored in between is read stale and its flag lost with it.
    Changed.exchange(false, std::memory_order_acq_rel);
    Notify(TPXAspect::Value);
}

void TPXModel::Reset()
{
    // SetValue is virtual, so a derived SetValue also runs for the initial value.
    SetValue(InitValue);
    Refresh();
}

void TPXModel::NameChanged()
{
    Notify(TPXAspect::Caption);
}

void TPXModel::SourceChanged()
{
    Notify(TPXAspect::Caption);
}

TPXModel* TPXModel::Duplicate()
{
    // Returns null when the model is on no sheet, has no file set or is attached.
    if (!FSheet || !FileSet || IsAttached)
        return nullptr;
    TProjectModel& project = FSheet->Project();
    const TPXKind* kind = FindPXKind(ClassTag);
    TSheetModel* target = project.CurrentSheet();
    if (!kind || !kind->MakeModel || !target)
        return nullptr;
    // The copy goes onto the project's current sheet, which need not be this model's own sheet. It
    // is filled through the file set's value copy and then moved to 0,0.
    TPXModel& copy = target->Adopt(kind->MakeModel());
    project.Files().ValueCopy(*FileSet, copy, *this);
    copy.SetLeft(0);
    copy.SetTop(0);
    return &copy;
}

TColor TPXModel::FormulaStateColor(bool ok, bool empty)
{
    // A valid formula wins: ok true gives the ok colour even when empty is also set.
    return ok ? FormulaOkColor : empty ? FormulaEmptyColor : FormulaInvalidColor;
}

void TPXModel::ShowFormulaState()
{
    // Attached models are skipped; a host's StateColor can include their formula, as the in/out's
    // does.
    if (IsAttached)
        return;
    FPenColor = StateColor();
    Notify(TPXAspect::Look);
}

void TPXModel::HideFormulaState()
{
    if (IsAttached)
        return;
    FPenColor = FFrameColor;
    Notify(TPXAspect::Look);
}

void TPXModel::SetBackColor(TColor color)
{
    FBackColor = color;
    Notify(TPXAspect::Look);
}

void TPXModel::SetInitValue(double x)
{
    InitValue = x;
    // Neither Changed nor IsNumber is touched, and no view is notified.
    Value.store(x, std::memory_order_relaxed);
}

void TPXModel::SetName(const QString& name)
{
    FName = PXCutText(name, MaxNameLength);
    NameChanged();
}

void TPXModel::SetSource(const QString& source)
{
    FSource = PXCutText(source, MaxSourceLength);
    SourceChanged();
}

void TPXModel::SetLeft(int32_t v)
{
    // Only an upper limit applies here: negative positions are kept, while width and height below
    // are raised to 0.
    if (v > MaxBoundsValue)
        return;
    FLeft = v;
    Notify(TPXAspect::Bounds);
}

void TPXModel::SetTop(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    FTop = v;
    Notify(TPXAspect::Bounds);
}

void TPXModel::SetWidth(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    FWidth = std::max(v, 0);
    Notify(TPXAspect::Bounds);
}

void TPXModel::SetHeight(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    FHeight = std::max(v, 0);
    Notify(TPXAspect::Bounds);
}

void TPXModel::SetFrameColor(TColor color)
{
    FFrameColor = color;
    FPenColor = color;
    Notify(TPXAspect::Look);
}

void TPXModel::SetFrameWidth(int32_t w)
{
    FFrameWidth = std::max(w, 0);
    Notify(TPXAspect::Layout);
}

TColor TPXModel::InOutStateColor(int32_t mode, const TPXModel& out) const
{
    // Mode 1 judges only the output, mode 2 both formulas, and any other mode only this model's
    // own. In mode 2 a valid input with an empty output gives the ok colour, and an invalid
    // formula on either side gives the faulty colour.
    switch (mode) {
    case 1:
        return FormulaStateColor(out.FormulaOk, out.FormulaEmpty);
    case 2: {
        if (FormulaEmpty && out.FormulaEmpty)
            return FormulaEmptyColor;
        const bool fine = (FormulaOk || FormulaEmpty) && (out.FormulaOk || out.FormulaEmpty);
        return fine ? FormulaOkColor : FormulaInvalidColor;
    }
    default:
        return FormulaStateColor(FormulaOk, FormulaEmpty);
    }
}

TPXModel::TSendResult TPXModel::SendOut(const TPXModel& out, char type,
                                        std::optional<std::string_view> value) const
{
    TTerminal* table = FSheet ? FSheet->Project().Terminal() : nullptr;
    // The connection is checked first, so refusals are reported only while a table is connected.
    if (!table || !table->IsConnected())
        return SendNotSent;
    if (!out.FormulaOk || !value)
        return SendRejected;
    const std::string frame = ComposeFrame(out.OutChannel, type, *value);
    // std::string holds UTF-8 here, so its size is the byte count on the wire.
    if (frame.size() > size_t(MaxFrameLength))
        return SendRejected;
    // A frame the table does not take counts as not sent, not as rejected.
    return table->SendFrame(out.OutChannel, frame) ? SendSent : SendNotSent;
}

TPXModel::TSendResult TPXModel::TakeAndSend(TPXModel& out, double value) const
{
    out.Value.store(value, std::memory_order_relaxed);
    out.IsNumber.store(true, std::memory_order_relaxed);
    return SendNumber(out, value);
}

TPXModel::TSendResult TPXModel::SendNumber(const TPXModel& out, double value) const
{
    std::string text;
    // Infinite and NaN values, and values with no text form, are passed as no value and so
    // rejected.
    if (!std::isfinite(value) || !TryFloatToText(value, text))
        return SendOut(out, 'F', std::nullopt);
    return SendOut(out, 'F', text);
}

void TPXModel::Calculate(int)
{
    // Only number inputs and in/outs evaluate; without a terminal the formula is evaluated with a
    // null one.
    if (!FormulaOk || (IoKind != ioNumberIn && IoKind != ioInOut))
        return;
    const TTerminal* terminal = FSheet ? FSheet->Project().Terminal() : nullptr;
    SetValue(Formula.Evaluate(terminal));
}

void TPXModel::DeliverText(int)
{
    if (!FormulaOk || FChannels.empty())
        return;
    // Text inputs, and in/outs whose Computed flag is clear, take the raw text of their first
    // channel; without a terminal the text becomes empty.
    if (IoKind == ioTextIn || (IoKind == ioInOut && !Computed)) {
        // Called under the table lock, so the channel's text is stable here.
        TTerminal* terminal = FSheet ? FSheet->Project().Terminal() : nullptr;
        SetText(terminal ? terminal->Kanal(FChannels.front()).Text : std::string());
    }
}

void TPXModel::AdoptAttached(std::unique_ptr<TPXModel> child)
{
    child->IsAttached = true;
    FAttached.push_back(std::move(child));
}

void TPXModel::PlaceOnSheet(TSheetModel* sheet)
{
    FSheet = sheet;
    for (auto& child : FAttached)
        child->PlaceOnSheet(sheet);
}

// ---------------------------------------------------------------------------

TAttachedPXModel::TAttachedPXModel(TPXModel& host) : FHost(host)
{
    IsAttached = true;
}

void TAttachedPXModel::SetValue(double x)
{
    TPXModel::SetValue(x);
    // The callback runs after the store, so it reads the new value from the attached model.
    if (OnNumber)
        OnNumber(*this);
}

void TAttachedPXModel::SetText(const std::string& s)
{
    TPXModel::SetText(s);
    if (OnText)
        OnText(*this);
}

// ---------------------------------------------------------------------------

namespace PXEntries {

TFLEString& Name(TFLSetOf<TPXModel>& set)
{
    return PXTextEntry<TPXModel>(set, "denom", &TPXModel::Name, &TPXModel::SetName);
}

TFLEString& Source(TFLSetOf<TPXModel>& set, std::string_view key)
{
    return PXTextEntry<TPXModel>(set, key, &TPXModel::Source, &TPXModel::SetSource);
}

TFLEIntXY& Position(TFLSetOf<TPXModel>& set)
{
    return set.IntXY("position", &TPXModel::Left, &TPXModel::SetLeft, &TPXModel::Top,
                     &TPXModel::SetTop);
}

TFLEIntXY& Size(TFLSetOf<TPXModel>& set)
{
    return set.IntXY("size", &TPXModel::Width, &TPXModel::SetWidth, &TPXModel::Height,
                     &TPXModel::SetHeight);
}

TFLEColor& BackColor(TFLSetOf<TPXModel>& set)
{
    return set.Color(
        "bckGndColor", [](TPXModel& e) { return e.GetBackColor(); },
        [](TPXModel& e, TColor c) { e.SetBackColor(c); });
}

TFLEColor& FrameColor(TFLSetOf<TPXModel>& set)
{
    return set.Color("frameColor", &TPXModel::FrameColor, &TPXModel::SetFrameColor);
}

TFLEInteger& FrameWidth(TFLSetOf<TPXModel>& set)
{
    return set.Integer("framewidth", &TPXModel::FrameWidth, &TPXModel::SetFrameWidth);
}

TFLEReal& InitValue(TFLSetOf<TPXModel>& set, std::string_view key)
{
    // Loading goes through SetInitValue, which also sets Value.
    return set.Real(
        key, [](TPXModel& e) { return e.InitValue; },
        [](TPXModel& e, double v) { e.SetInitValue(v); });
}

} // namespace PXEntries
