#pragma once

// The model of an instrument: everything its file set, its listing and a
// paste read or write, its formula binding and the last value it received,
// free of widgets. A widget of the user interface shows a model through the
// TPXView it installs; without a view (plexato-cli, tests, the sanitizer
// builds) a model works the same, it just draws nothing.
//
// Threads: Calculate and DeliverText run on the thread that decodes a frame,
// under the channel table's lock. They only store the value and raise
// Changed. Everything else (setters, binding, refresh, the view's calls)
// runs on the user-interface thread.

#include "formula/uFormula.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSheetModel;
class TPXModel;

// ---------------------------------------------------------------------------
// Colours

inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor FormulaOkColor = 0x00AFD2AE;      // RGB 174,210,175
inline constexpr TColor FormulaEmptyColor = 0x00C0C0C0;   // silver
inline constexpr TColor FormulaInvalidColor = 0x00ADADD3; // RGB 211,173,173
// The colour the platform gives a font that has no colour of its own; it is
// painted black.
inline constexpr TColor DefaultFontColor = 0x20000000;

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

// Cuts to n characters without splitting a character made of two halves.
QString PXCutText(const QString& text, int32_t n);

// The caption of an instrument that may show its name and its formula: both
// joined by `joiner` ("LED=#5"), the name alone, or `loneJoiner` followed by
// the formula ("=#5"); empty when neither is shown.
QString PXJoinCaption(const QString& name, bool showName, const QString& source, bool showSource,
                      const QString& joiner, const QString& loneJoiner);

// The index a value selects among `count` steps (an LED's light colours, a
// picture's files): the smallest i in 0 .. count − 1 with value − 0.000001
// below i, else count. So values up to 0 give 0, a value in (k − 1, k] gives
// k, and not-a-number (which fails every comparison) gives count.
int32_t PXIndexOf(double value, int32_t count);

// A text a model stores that depends on the user-interface language (a
// kind's default name). Models do not read the catalogues: the user
// interface installs its lookup, and without one (plexato-cli, tests) the
// German text stands, as the files have it.
using TPXTextLookup =
    std::function<QString(const char* id, const char* german, const char* english)>;
void SetPXTextLookup(TPXTextLookup lookup);
QString PXModelText(const char* id, const char* german, const char* english);

// What changed in a model, for its view.
enum class TPXAspect
{
    Bounds,  // position or size
    Look,    // colours, frame, font: repaint
    Caption, // name, formula or a caption option: captions and layout
    Value,   // the shown value (a refresh or a setter that shows it anew)
    Layout,  // the parts must be placed anew (frame width, options)
    Kind     // a kind's own option; the view reads what it needs
};

// The user interface's side of a model. All calls come on the
// user-interface thread.
class TPXView
{
public:
    virtual ~TPXView() = default;
    virtual void ModelChanged(TPXAspect aspect) = 0;
    // The model is going away; the view must forget it and go as well.
    virtual void ModelDestroyed() = 0;
};

// ---------------------------------------------------------------------------

class TPXModel : public TReceiver
{
public:
    // What became of a send, with the values of the send indicator's kinds,
    // so a widget hands the answer on unchanged.
    enum TSendResult : int
    {
        SendSent = 1,     // a port took the frame
        SendNotSent = 2,  // not connected, or no port's filter admits the channel
        SendRejected = 3, // no valid output channel, no number, or no room in a frame
    };

    TPXModel();
    ~TPXModel() override;

    int32_t TypeCode = tcNone;
    // The kind's set, shared by all instruments of the kind in one project.
    TFLSetOf<TPXModel>* FileSet = nullptr;
    std::string ClassTag;
    int32_t IoKind = ioNumberIn;
    TFormula Formula;
    bool FormulaOk = false;
    bool FormulaEmpty = true;
    bool Computed = false;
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

    // The channels the bound formula reads; empty for an output.
    const TChannelNumbers& Channels() const;

    // The sheet whose instrument list holds this instrument (the host's
    // sheet for an attached one); null on its own.
    TSheetModel* Sheet() const { return FSheet; }

    TPXView* View() const { return FView; }
    void SetView(TPXView* view) { FView = view; }

    QString Name() const { return FName; }
    QString Source() const { return FSource; }
    // The last text received; a copy taken under the text lock.
    std::string Text() const;

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t FrameWidth() const { return FFrameWidth; }
    TColor FrameColor() const { return FFrameColor; }
    // The colour the frame is drawn in: FrameColor, or the formula state's
    // colour while the states are shown.
    TColor PenColor() const { return FPenColor; }

    // Virtual operations, in slot order.
    virtual void SetValue(double x);
    virtual void SetText(const std::string& s);
    virtual void Refresh();
    virtual void Reset();
    virtual void BeforeBind() {}
    virtual void Connected() {}
    virtual void Disconnected() {}
    virtual void NameChanged();
    virtual void SourceChanged();
    // A copy of this instrument with every value of its file set, on the
    // project's current sheet at 0,0; null without a sheet or a set.
    virtual TPXModel* Duplicate();
    virtual void ShowFormulaState();
    virtual void HideFormulaState();
    virtual TColor GetBackColor() const { return FBackColor; }
    virtual void SetBackColor(TColor color);
    virtual void SetInitValue(double x);

    // Shared setters.
    void SetName(const QString& name);     // cut to 32 characters
    void SetSource(const QString& source); // cut to 255 characters
    // Values above 9000 are ignored; negative sizes count as 0.
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    void SetFrameColor(TColor color);
    void SetFrameWidth(int32_t w); // negative widths count as 0

    // The attached instruments this one hosts, in creation order.
    const std::vector<std::unique_ptr<TPXModel>>& Attached() const { return FAttached; }

    // Channel table entry points (decoding thread, under the table lock).
    void Calculate(int channel) override;
    void DeliverText(int channel) override;

    // Tells the view; kinds call it from their own setters.
    void Notify(TPXAspect aspect);

    // The frame colour of a formula state: ok, empty or invalid.
    static TColor FormulaStateColor(bool ok, bool empty);

    // The formula-state colour of a kind with an input formula (this one)
    // and an output formula (`out`) in mode 0 input, 1 output or 2 both: each
    // mode weighs the formulas it uses; with both, an empty formula is fine
    // as long as the other one is not empty too.
    TColor InOutStateColor(int32_t mode, const TPXModel& out) const;

protected:
    // The one send path of every output instrument. Not connected:
    // SendNotSent. `out` (this model or its output child) not bound to one
    // channel, no value text (nullopt), or a frame longer than the protocol
    // carries (counted in UTF-8 bytes): SendRejected, and nothing goes out.
    // Otherwise "#" channel type value ";" goes to the ports, and the answer
    // is what they made of it. User-interface thread.
    TSendResult SendOut(const TPXModel& out, char type,
                        std::optional<std::string_view> value) const;
    // A number as the protocol writes it; endless and not-a-number values
    // have no frame and are rejected.
    TSendResult SendNumber(const TPXModel& out, double value) const;
    // Takes `value` as the output child's own, whatever becomes of its frame
    // (a slider handle or a bar shows where it was let go), and sends it.
    TSendResult TakeAndSend(TPXModel& out, double value) const;

    // The colour ShowFormulaState paints the frame in; a kind with two
    // formulas weighs both.
    virtual TColor StateColor() const { return FormulaStateColor(FormulaOk, FormulaEmpty); }

    // Kinds create their attached instruments in their constructor.
    template <class A> A& Attach(std::unique_ptr<A> child)
    {
        A& ref = *child;
        AdoptAttached(std::move(child));
        return ref;
    }

private:
    friend class TSheetModel;
    friend class TProjectModel;
    void AdoptAttached(std::unique_ptr<TPXModel> child);
    void PlaceOnSheet(TSheetModel* sheet);

    TSheetModel* FSheet = nullptr;
    TPXView* FView = nullptr;
    std::vector<std::unique_ptr<TPXModel>> FAttached;
    QString FName;
    QString FSource;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FFrameWidth = 6;
    TColor FFrameColor = clSilver;
    TColor FPenColor = clSilver;
    TColor FBackColor = clWhite;
    mutable std::mutex TextLock;
    std::string FText;
    TChannelNumbers FChannels;
};

// An instrument part inside a host instrument carrying a second formula (an
// output channel, a further chart curve). It stands in the host's sheet list,
// so the binding pass treats it like any instrument; its host saves it as
// part of its own set.
class TAttachedPXModel : public TPXModel
{
public:
    explicit TAttachedPXModel(TPXModel& host);

    // Called on the decoding thread right after the value or text is stored.
    std::function<void(TAttachedPXModel&)> OnNumber;
    std::function<void(TAttachedPXModel&)> OnText;

    void SetValue(double x) override;
    void SetText(const std::string& s) override;

    TPXModel& Host() const { return FHost; }

private:
    TPXModel& FHost;
};

// ---------------------------------------------------------------------------
// Shared file entries, for the kinds' set builders. Each appends one entry
// to the set, bound to the base's accessors.

namespace PXEntries {
TFLEString& Name(TFLSetOf<TPXModel>& set);                                    // "denom"
TFLEString& Source(TFLSetOf<TPXModel>& set, std::string_view key = "source"); // formula
TFLEIntXY& Position(TFLSetOf<TPXModel>& set);                                 // "position"
TFLEIntXY& Size(TFLSetOf<TPXModel>& set);                                     // "size"
TFLEColor& BackColor(TFLSetOf<TPXModel>& set);                                // "bckGndColor"
TFLEColor& FrameColor(TFLSetOf<TPXModel>& set);                               // "frameColor"
TFLEInteger& FrameWidth(TFLSetOf<TPXModel>& set);                             // "framewidth"
TFLEReal& InitValue(TFLSetOf<TPXModel>& set, std::string_view key);
} // namespace PXEntries

// Adapts an accessor of kind K (member pointer or callable taking K&) to the
// TPXModel& that the kind's set hands out: set.Integer("decimal",
// PXAs<TNumericDispModel>(&TNumericDispModel::Decimals), ...).
template <class K, class F> struct TPXAs
{
    F Fn;
    template <class... A>
    auto operator()(TPXModel& e, A&&... a) const
        -> decltype(std::invoke(Fn, static_cast<K&>(e), std::forward<A>(a)...))
    {
        return std::invoke(Fn, static_cast<K&>(e), std::forward<A>(a)...);
    }
};
template <class K, class F> TPXAs<K, F> PXAs(F f)
{
    return TPXAs<K, F>{f};
}

// Text entries of QString accessors, stored as UTF-8.
template <class K>
TFLEString& PXTextEntry(TFLSetOf<TPXModel>& set, std::string_view key, QString (K::*get)() const,
                        void (K::*put)(const QString&))
{
    return set.String(
        key, [get](TPXModel& e) { return (static_cast<K&>(e).*get)().toStdString(); },
        [put](TPXModel& e, const std::string& v) {
            (static_cast<K&>(e).*put)(QString::fromStdString(v));
        });
}
