#pragma once

// The instrument base: every instrument on a sheet is a TPXElement, a panel
// with one formula, the channel bindings that formula implies, the last value
// received and a coloured frame. This unit also holds the binding pass that
// turns every formula into channel subscriptions, the refresh walk that
// repaints changed displays, the formula-state display, the accessors that
// every kind shares and the start-up registration of the kinds.
//
// Threads: Calculate and DeliverText run on the thread that decodes a frame,
// under the channel table's lock. They only store the value and raise
// Changed; everything that paints runs on the user-interface thread.

#include "formula/ULexer.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <QColor>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TEEListing;
class TSheet;
class TPXElement;

// ---------------------------------------------------------------------------
// Colours

inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor FormulaOkColor = 0x00AFD2AE;      // RGB 174,210,175
inline constexpr TColor FormulaEmptyColor = 0x00C0C0C0;   // silver
inline constexpr TColor FormulaInvalidColor = 0x00ADADD3; // RGB 211,173,173

// Values with the top byte set name a system colour and come from the palette.
QColor PXColor(TColor color);

// ---------------------------------------------------------------------------
// Kinds and how a formula is used

enum TPXTypeCode : int32_t
{
    tcNone = 0, // the in/out instrument
    tcAnalogDisp = 1,
    tcNumericDisp = 2,
    tcTimeChart = 3,
    tcXYChart = 4,
    tcRemoteLabel = 5,
    tcStringSend = 6,
    tcSwitch = 7,
    tcButton = 8,
    tcLED = 9,
    tcFileRec = 10,
    tcPicture = 11,
    tcBarGraph = 13,
    tcNumericOut = 14
};

enum TPXIoKind : int32_t
{
    ioNumberIn = 1, // any formula, evaluated on every number it reads
    ioTextIn = 2,   // exactly one channel reference
    ioOut = 3,      // exactly one channel reference: the output channel
    ioInOut = 4     // any formula; a lone channel also passes texts
};

inline constexpr int32_t MaxNameLength = 32;
inline constexpr int32_t MaxSourceLength = 255;
// Positions and sizes above this are ignored by the setters.
inline constexpr int32_t MaxBoundsValue = 9000;

// ---------------------------------------------------------------------------
// Edit mode's side of an instrument

// The instrument's picture on the edit layer of its sheet. Edit mode builds
// it (PXEditHooks().MakeEditFrame) and the instrument owns it, so the picture
// goes with its instrument. The sheet therefore deletes its instruments
// before its edit layer.
class TEditFrame
{
public:
    virtual ~TEditFrame() = default;
    // Takes the instrument's bounds and paints it again.
    virtual void FollowBounds() = 0;
    virtual void RaiseImage() = 0;
    virtual void LowerImage() = 0;
};

// Installed by edit mode at start-up; every member is optional.
struct TPXEditHooks
{
    std::function<std::unique_ptr<TEditFrame>(TPXElement&)> MakeEditFrame;
    // Moves the selection rings after an instrument's bounds changed.
    std::function<void()> UpdateFrames;
    // The formula-state display stays off while edit mode is on.
    std::function<bool()> EditModeActive;
};
TPXEditHooks& PXEditHooks();

// ---------------------------------------------------------------------------
// The shape that fills an instrument: background fill and frame pen.

class TPXFrame : public QWidget
{
public:
    explicit TPXFrame(QWidget* parent);

    TColor BrushColor = clWhite;
    TColor PenColor = clSilver;
    int32_t PenWidth = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// ---------------------------------------------------------------------------

class TPXElement : public QWidget, public TReceiver
{
    Q_OBJECT

public:
    // Makes the sheet the parent and appends the instrument to the sheet's
    // instrument list. A null sheet leaves the instrument on its own.
    explicit TPXElement(TSheet* owner);
    ~TPXElement() override;

    int32_t TypeCode = tcNone;
    // The kind's set, shared by all instruments of the kind. Kinds build it
    // as a TFLSetOf<TPXElement>, so the shared entries below fit into it.
    TFLSetOf<TPXElement>* FileSet = nullptr;
    QString ClassTag;
    int32_t IoKind = ioNumberIn;
    // The formula's tokens and postfix list; Program points into Tokens.
    TTokenList Tokens;
    TProgram Program;
    bool FormulaOk = false;
    bool FormulaEmpty = true;
    bool Computed = false;
    std::unique_ptr<TEditFrame> EditFrame;
    // Channels the formula reads; empty for an output.
    TChannelNumbers Channels;
    int32_t OutChannel = 0;
    bool RefreshByTimer = false;
    bool IsAttached = false;
    bool HideInRun = false;
    bool WantsConnectEvents = false;

    // Written on the decoding thread, read by the refresh on the
    // user-interface thread.
    std::atomic<double> Value{0.0};
    double InitValue = 0.0;
    std::atomic<bool> IsNumber{false};
    std::atomic<bool> Changed{false};

    TPXFrame* Frame = nullptr;
    int32_t FrameWidth = 6;
    TColor FrameColor = clSilver;

    // The sheet whose instrument list holds this instrument (the host's sheet
    // for an attached one).
    TSheet* Sheet() const { return FSheet; }

    QString Name() const { return FName; }
    QString Source() const { return FSource; }
    // The last text received; a copy taken under the text lock.
    std::string Text() const;

    // Virtual operations, in slot order.
    virtual void SetValue(double x);
    virtual void SetText(const std::string& s);
    virtual void Refresh();
    virtual void Reset();
    virtual void BeforeBind() {}
    virtual void Connected() {}
    virtual void Disconnected() {}
    virtual void NameChanged() {}
    virtual void SourceChanged() {}
    virtual void Layout() {}
    virtual void Duplicate() {}
    virtual TEEListing* GetListing() { return nullptr; }
    virtual void LanguageChanged() {}
    virtual void ShowFormulaState();
    virtual void HideFormulaState();
    virtual TColor GetBackColor() const;
    virtual void SetBackColor(TColor color);
    virtual void SetInitValue(double x);

    // Shared setters. Each one ends by letting the edit picture follow.
    void SetName(const QString& name);     // cut to 32 characters
    void SetSource(const QString& source); // cut to 255 characters
    // Values above 9000 are ignored.
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    void SetFrameColor(TColor color);
    void SetFrameWidth(int32_t w); // negative widths count as 0

    // Lets the edit picture follow the instrument (after any visible change).
    void UpdateEditFrame();

    // Channel table entry points; they forward to the module operations.
    void Calculate(int channel) override;
    void DeliverText(int channel) override;

protected:
    TPXElement(TSheet* sheet, QWidget* parent);
    // Kinds call this at the end of their constructor, once their size is set.
    void CreateEditFrame();
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init(TSheet* sheet);
    void BoundsChanged();
    void SizeChanged();

    TSheet* FSheet = nullptr;
    QString FName;
    QString FSource;
    mutable std::mutex TextLock;
    std::string FText;
};

// An instrument part inside a host instrument carrying a second formula (an
// output channel, a further chart curve). It is a child control of the host
// and stands in the host's sheet list, so the binding pass treats it like any
// instrument; its host saves it as part of its own set.
class TAttachedPXElement : public TPXElement
{
public:
    explicit TAttachedPXElement(TPXElement* host);

    // Called on the decoding thread right after the value or text is stored.
    std::function<void(TAttachedPXElement&)> OnNumber;
    std::function<void(TAttachedPXElement&)> OnText;

    void SetValue(double x) override;
    void SetText(const std::string& s) override;

    TPXElement* Host() const { return FHost; }

private:
    TPXElement* FHost;
};

// ---------------------------------------------------------------------------
// Module operations

// The one channel table the instruments bind to and their formulas read.
TTerminal* PXTerminal();
void SetPXTerminal(TTerminal* terminal);

// Every instrument of every sheet, in sheet order and list order.
std::vector<TPXElement*> AllInstruments();

// Tokenises and parses every formula and fills the channel table's trigger
// and output lists; nothing while connected.
void BindAll();
// The binding of a single instrument (step 3 of the pass); the trigger and
// output lists are only added to.
void BindInstrument(TPXElement& e);

void Calculate(TPXElement& e);
void DeliverText(TPXElement& e);

// The instruments refreshed by the periodic refresh, rebuilt by BindAll.
const std::vector<TPXElement*>& RefreshList();
// One refresh walk: Refresh on every listed instrument whose Changed is set.
void RefreshInstruments();
// Connection start and end for the instruments with WantsConnectEvents.
void InstrumentsStarted();
void InstrumentsStopped();
// "Werte löschen": Reset on every instrument of every sheet.
void ResetAllValues();

void SetRunVisibility(bool visible);

// The check box "Kompilierstatus" (on after start-up).
void SetShowCompileState(bool on);
bool ShowCompileState();
bool FormulaStatesShown();
void ShowFormulaStates();
void HideFormulaStates();

// Fills the channel table hooks that belong to the instruments.
void InstallInstrumentHooks(TTerminalHooks& hooks);

// ---------------------------------------------------------------------------
// Shared file entries, for the kinds' set builders. Each appends one entry
// to the set, bound to the base's accessors.

namespace PXEntries {
TFLEString& Name(TFLSetOf<TPXElement>& set);                                    // "denom"
TFLEString& Source(TFLSetOf<TPXElement>& set, std::string_view key = "source"); // formula
TFLEIntXY& Position(TFLSetOf<TPXElement>& set);                                 // "position"
TFLEIntXY& Size(TFLSetOf<TPXElement>& set);                                     // "size"
TFLEColor& BackColor(TFLSetOf<TPXElement>& set);                                // "bckGndColor"
TFLEColor& FrameColor(TFLSetOf<TPXElement>& set);                               // "frameColor"
TFLEInteger& FrameWidth(TFLSetOf<TPXElement>& set);                             // "framewidth"
TFLEReal& InitValue(TFLSetOf<TPXElement>& set, std::string_view key);
} // namespace PXEntries

// The listing rows every kind has, on the accessors of the base; each call
// adds its rows to the listing being built.
namespace PXRows {
void Place();     // "Position" (X, Y) and "Abmaße" (width, height)
void BackColor(); // "Hintergrundfarbe"
void Frame();     // "Rahmenfarbe" and "Rahmenbreite"
} // namespace PXRows

// Cuts to n characters without splitting a character made of two halves.
QString PXCutText(const QString& text, int32_t n);

// A copy of `original` made by `make` on the current sheet, with every value
// of the kind's file set, at the sheet's top left corner (the context menu's
// "duplicate"). Nothing without a current sheet or a file set.
void DuplicatePX(TPXElement& original, TFLSetOf<TPXElement>* set, TPXElement* (*make)(TSheet*));

// Adapts an accessor of kind K (member pointer or callable taking K&) to the
// TPXElement& that the kind's set hands out: set.Integer("decimal",
// PXAs<TPXNumericDisp>(&TPXNumericDisp::Decimals), ...).
template <class K, class F> struct TPXAs
{
    F Fn;
    template <class... A>
    auto operator()(TPXElement& e, A&&... a) const
        -> decltype(std::invoke(Fn, static_cast<K&>(e), std::forward<A>(a)...))
    {
        return std::invoke(Fn, static_cast<K&>(e), std::forward<A>(a)...);
    }
};
template <class K, class F> TPXAs<K, F> PXAs(F f)
{
    return TPXAs<K, F>{f};
}

// ---------------------------------------------------------------------------
// Start-up registration of the kinds

struct TPXKind
{
    const char* ClassTag;
    int32_t TypeCode;
    const char* SetName;
    // Filled by the kind (RegisterPXKind); empty until its unit exists.
    std::function<void()> BuildListing;
    std::function<void()> BuildFileSet;
};

// The kinds in start-up order: analog display, numeric display, time chart,
// XY chart, remote label, string send, button, LED, file recorder, picture,
// switch bar, in/out, bar graph, numeric output.
std::vector<TPXKind>& PXKinds();
// A kind hands in its two builders; false for a set name not in the table.
bool RegisterPXKind(std::string_view setName, std::function<void()> buildListing,
                    std::function<void()> buildFileSet);
// Empties the refresh list, fills the operator and function tables, empties
// the interpreter's stack, then builds each kind's file set in table order.
// A kind's listing is built when an instrument of it first asks for one
// (GetListing), which keeps start-up short however many kinds there are.
void BuildPXKinds();
// Builds or rebuilds every kind's listing in table order, in the current
// language (a language change).
void BuildPXListings();
