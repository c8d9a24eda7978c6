#include "uPXControls.h"

#include "formula/UInterpreter.h"
#include "formula/UParser.h"
#include "properties/uPropertyRows.h"
#include "sheets/uSheet.h"
#include "shell/uLangStrings.h"
#include "shell/widgets/uColors.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

TTerminal* Terminal = nullptr;
std::vector<TPXElement*> Refreshed;
bool CompileStateOn = true;
bool StatesShown = false;

bool EditModeOn()
{
    const auto& hook = PXEditHooks().EditModeActive;
    return hook && hook();
}

std::string ToStd(const QString& s)
{
    return s.toStdString();
}

} // namespace

QString PXCutText(const QString& text, int32_t n)
{
    if (text.size() <= n)
        return text;
    qsizetype end = n;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QColor PXColor(TColor color)
{
    return ToQColor(color);
}

TPXEditHooks& PXEditHooks()
{
    static TPXEditHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------

TPXFrame::TPXFrame(QWidget* parent) : QWidget(parent)
{
    // The shape only draws; pointer events belong to the instrument.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPXFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), PXColor(BrushColor));
    const int w = std::min<int>(PenWidth, std::min(width(), height()) / 2 + 1);
    if (w <= 0)
        return;
    // The pen lies inside the bounds, as a band of w pixels along each edge.
    const QColor pen = PXColor(PenColor);
    p.fillRect(0, 0, width(), w, pen);
    p.fillRect(0, height() - w, width(), w, pen);
    p.fillRect(0, 0, w, height(), pen);
    p.fillRect(width() - w, 0, w, height(), pen);
}

// ---------------------------------------------------------------------------

TPXElement::TPXElement(TSheet* owner) : TPXElement(owner, owner) {}

TPXElement::TPXElement(TSheet* sheet, QWidget* parent) : QWidget(parent)
{
    Init(sheet);
}

void TPXElement::Init(TSheet* sheet)
{
    FSheet = sheet;
    if (FSheet)
        FSheet->Instruments.push_back(this);
    setAutoFillBackground(false);
    setGeometry(0, 0, 0, 0);
    Frame = new TPXFrame(this);
    Frame->BrushColor = clWhite;
    Frame->PenColor = FrameColor;
    Frame->PenWidth = FrameWidth;
    Frame->setGeometry(rect());
    Frame->lower();
}

TPXElement::~TPXElement()
{
    // A receive thread must not reach an instrument that is going away.
    Unsubscribe();
    std::erase(Refreshed, this);
    if (FSheet)
        std::erase(FSheet->Instruments, this);
    EditFrame.reset();
}

std::string TPXElement::Text() const
{
    std::lock_guard guard(TextLock);
    return FText;
}

void TPXElement::SetValue(double x)
{
    Value.store(x, std::memory_order_relaxed);
    IsNumber.store(true, std::memory_order_relaxed);
    Changed.store(true, std::memory_order_release);
}

void TPXElement::SetText(const std::string& s)
{
    {
        std::lock_guard guard(TextLock);
        FText = s;
    }
    IsNumber.store(false, std::memory_order_relaxed);
    Changed.store(true, std::memory_order_release);
}

void TPXElement::Refresh()
{
    Changed.store(false, std::memory_order_relaxed);
}

void TPXElement::Reset()
{
    SetValue(InitValue);
    Refresh();
}

void TPXElement::ShowFormulaState()
{
    if (IsAttached)
        return;
    Frame->PenColor = FormulaOk      ? FormulaOkColor
                      : FormulaEmpty ? FormulaEmptyColor
                                     : FormulaInvalidColor;
    Frame->update();
}

void TPXElement::HideFormulaState()
{
    if (IsAttached)
        return;
    Frame->PenColor = FrameColor;
    Frame->update();
}

TColor TPXElement::GetBackColor() const
{
    return Frame->BrushColor;
}

void TPXElement::SetBackColor(TColor color)
{
    Frame->BrushColor = color;
    Frame->update();
    UpdateEditFrame();
}

void TPXElement::SetInitValue(double x)
{
    InitValue = x;
    Value.store(x, std::memory_order_relaxed);
}

void TPXElement::SetName(const QString& name)
{
    FName = PXCutText(name, MaxNameLength);
    NameChanged();
    UpdateEditFrame();
}

void TPXElement::SetSource(const QString& source)
{
    FSource = PXCutText(source, MaxSourceLength);
    SourceChanged();
    UpdateEditFrame();
}

void TPXElement::SetLeft(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    move(v, y());
    BoundsChanged();
}

void TPXElement::SetTop(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    move(x(), v);
    BoundsChanged();
}

void TPXElement::SetWidth(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    resize(std::max(v, 0), height());
    SizeChanged();
    BoundsChanged();
}

void TPXElement::SetHeight(int32_t v)
{
    if (v > MaxBoundsValue)
        return;
    resize(width(), std::max(v, 0));
    SizeChanged();
    BoundsChanged();
}

void TPXElement::SetFrameColor(TColor color)
{
    FrameColor = color;
    Frame->PenColor = color;
    Frame->update();
    UpdateEditFrame();
}

void TPXElement::SetFrameWidth(int32_t w)
{
    FrameWidth = std::max(w, 0);
    Frame->PenWidth = FrameWidth;
    Frame->update();
    Layout();
    UpdateEditFrame();
}

void TPXElement::BoundsChanged()
{
    UpdateEditFrame();
    if (PXEditHooks().UpdateFrames)
        PXEditHooks().UpdateFrames();
}

void TPXElement::UpdateEditFrame()
{
    if (EditFrame)
        EditFrame->FollowBounds();
}

void TPXElement::CreateEditFrame()
{
    if (PXEditHooks().MakeEditFrame)
        EditFrame = PXEditHooks().MakeEditFrame(*this);
}

void TPXElement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeChanged();
}

void TPXElement::SizeChanged()
{
    // A hidden control gets its resize event only when shown; the setters
    // call this at once, so the parts and the edit picture fit right away.
    Frame->setGeometry(rect());
    Layout();
}

void TPXElement::Calculate(int)
{
    ::Calculate(*this);
}

void TPXElement::DeliverText(int)
{
    ::DeliverText(*this);
}

// ---------------------------------------------------------------------------

TAttachedPXElement::TAttachedPXElement(TPXElement* host)
    : TPXElement(host ? host->Sheet() : nullptr, host), FHost(host)
{
    IsAttached = true;
}

void TAttachedPXElement::SetValue(double x)
{
    TPXElement::SetValue(x);
    if (OnNumber)
        OnNumber(*this);
}

void TAttachedPXElement::SetText(const std::string& s)
{
    TPXElement::SetText(s);
    if (OnText)
        OnText(*this);
}

// ---------------------------------------------------------------------------

TTerminal* PXTerminal()
{
    return Terminal;
}

void SetPXTerminal(TTerminal* terminal)
{
    Terminal = terminal;
    TInterpreter::Init(terminal);
}

std::vector<TPXElement*> AllInstruments()
{
    std::vector<TPXElement*> all;
    for (TSheet* sheet : SheetList())
        all.insert(all.end(), sheet->Instruments.begin(), sheet->Instruments.end());
    return all;
}

namespace {

// Parses the freshly tokenised formula into Program; answers the parser's Ok.
bool ParseInto(TPXElement& e)
{
    TParser::Tokens = &e.Tokens;
    TParser::Output = &e.Program;
    TParser::Parse();
    return TParser::Ok;
}

bool SingleChannel(const TPXElement& e, size_t tokenCount)
{
    return tokenCount == 1 && e.Channels.size() == 1;
}

void Subscribe(TPXElement& e)
{
    if (!Terminal)
        return;
    // The table keeps a receiver at most once per list.
    for (int32_t ch : e.Channels)
        Terminal->AddReceiver(ch, &e);
}

} // namespace

void BindInstrument(TPXElement& e)
{
    e.BeforeBind();
    e.OutChannel = 0;
    // The postfix list points into the tokens, so it goes with them.
    e.Program.clear();
    TLexer::Tokens = &e.Tokens;
    TLexer::FreeTokens();
    e.Channels.clear();

    TLexer::Source = e.Source().toStdString();
    TLexer::Channels = &e.Channels;
    TLexer::Tokenise();
    e.FormulaOk = TLexer::Ok;
    e.FormulaEmpty = TLexer::Empty;
    // A leading minus makes the parser insert a token; count before it does.
    const size_t tokenCount = e.Tokens.size();

    switch (e.IoKind) {
    case ioNumberIn:
        if (e.FormulaOk)
            e.FormulaOk = ParseInto(e);
        if (e.FormulaOk)
            Subscribe(e);
        break;
    case ioTextIn:
        if (e.FormulaOk)
            e.FormulaOk = SingleChannel(e, tokenCount);
        if (e.FormulaOk)
            Subscribe(e);
        break;
    case ioInOut:
        if (e.FormulaOk) {
            e.FormulaOk = ParseInto(e);
            if (e.FormulaOk) {
                Subscribe(e);
                e.Computed = !SingleChannel(e, tokenCount);
            }
        }
        break;
    case ioOut:
        if (e.FormulaOk)
            e.FormulaOk = SingleChannel(e, tokenCount);
        if (e.FormulaOk) {
            e.OutChannel = e.Channels.front();
            if (Terminal)
                Terminal->AddSender(e.OutChannel, &e);
        }
        // An output never counts as a dependency.
        e.Channels.clear();
        break;
    default:
        e.FormulaOk = false;
        break;
    }
    if (!e.FormulaOk)
        e.Program.clear();
}

void BindAll()
{
    if (Terminal) {
        if (Terminal->IsConnected())
            return;
        Terminal->ClearReceivers();
        Terminal->ClearSenders();
    }
    const std::vector<TPXElement*> all = AllInstruments();
    for (TPXElement* e : all)
        BindInstrument(*e);
    Refreshed.clear();
    for (TPXElement* e : all)
        if (e->RefreshByTimer)
            Refreshed.push_back(e);
}

void Calculate(TPXElement& e)
{
    if (!e.FormulaOk || (e.IoKind != ioNumberIn && e.IoKind != ioInOut))
        return;
    TInterpreter::Program = &e.Program;
    TInterpreter::Interpret();
    e.SetValue(TInterpreter::Result);
}

void DeliverText(TPXElement& e)
{
    if (!e.FormulaOk || e.Channels.empty())
        return;
    if (e.IoKind == ioTextIn || (e.IoKind == ioInOut && !e.Computed)) {
        // Called under the table lock, so the channel's text is stable here.
        const int32_t ch = e.Channels.front();
        e.SetText(Terminal ? Terminal->Kanal(ch).Text : std::string());
    }
}

const std::vector<TPXElement*>& RefreshList()
{
    return Refreshed;
}

void RefreshInstruments()
{
    // Index walk: a refresh may not add or remove instruments, but it must
    // not overrun if one goes away anyway.
    for (size_t i = 0; i < Refreshed.size(); ++i) {
        TPXElement* e = Refreshed[i];
        if (e->Changed.load(std::memory_order_acquire))
            e->Refresh();
    }
}

void InstrumentsStarted()
{
    for (TPXElement* e : AllInstruments())
        if (e->WantsConnectEvents)
            e->Connected();
}

void InstrumentsStopped()
{
    for (TPXElement* e : AllInstruments())
        if (e->WantsConnectEvents)
            e->Disconnected();
}

void ResetAllValues()
{
    for (TPXElement* e : AllInstruments())
        e->Reset();
}

void SetRunVisibility(bool visible)
{
    for (TPXElement* e : AllInstruments())
        if (e->HideInRun && !e->IsAttached)
            e->setVisible(visible);
}

void SetShowCompileState(bool on)
{
    CompileStateOn = on;
}

bool ShowCompileState()
{
    return CompileStateOn;
}

bool FormulaStatesShown()
{
    return StatesShown;
}

void ShowFormulaStates()
{
    if (!CompileStateOn || (Terminal && Terminal->IsConnected()) || EditModeOn())
        return;
    StatesShown = true;
    for (TPXElement* e : AllInstruments())
        e->ShowFormulaState();
    // Instruments hidden in the run view show their state as well.
    SetRunVisibility(true);
}

void HideFormulaStates()
{
    if (!StatesShown)
        return;
    StatesShown = false;
    for (TPXElement* e : AllInstruments())
        e->HideFormulaState();
    // In edit mode every instrument stays visible.
    SetRunVisibility(EditModeOn());
}

void InstallInstrumentHooks(TTerminalHooks& hooks)
{
    hooks.RefreshInstruments = RefreshInstruments;
    hooks.InstrumentsStarted = InstrumentsStarted;
    hooks.InstrumentsStopped = InstrumentsStopped;
    hooks.HideFormulaStates = HideFormulaStates;
}

// ---------------------------------------------------------------------------

namespace PXEntries {

TFLEString& Name(TFLSetOf<TPXElement>& set)
{
    return set.String(
        "denom", [](TPXElement& e) { return ToStd(e.Name()); },
        [](TPXElement& e, const std::string& v) { e.SetName(QString::fromStdString(v)); });
}

TFLEString& Source(TFLSetOf<TPXElement>& set, std::string_view key)
{
    return set.String(
        key, [](TPXElement& e) { return ToStd(e.Source()); },
        [](TPXElement& e, const std::string& v) { e.SetSource(QString::fromStdString(v)); });
}

TFLEIntXY& Position(TFLSetOf<TPXElement>& set)
{
    return set.IntXY(
        "position", [](TPXElement& e) { return int32_t(e.x()); }, &TPXElement::SetLeft,
        [](TPXElement& e) { return int32_t(e.y()); }, &TPXElement::SetTop);
}

TFLEIntXY& Size(TFLSetOf<TPXElement>& set)
{
    return set.IntXY(
        "size", [](TPXElement& e) { return int32_t(e.width()); }, &TPXElement::SetWidth,
        [](TPXElement& e) { return int32_t(e.height()); }, &TPXElement::SetHeight);
}

TFLEColor& BackColor(TFLSetOf<TPXElement>& set)
{
    return set.Color(
        "bckGndColor", [](TPXElement& e) { return e.GetBackColor(); },
        [](TPXElement& e, TColor c) { e.SetBackColor(c); });
}

TFLEColor& FrameColor(TFLSetOf<TPXElement>& set)
{
    return set.Color(
        "frameColor", [](TPXElement& e) { return e.FrameColor; }, &TPXElement::SetFrameColor);
}

TFLEInteger& FrameWidth(TFLSetOf<TPXElement>& set)
{
    return set.Integer(
        "framewidth", [](TPXElement& e) { return e.FrameWidth; }, &TPXElement::SetFrameWidth);
}

TFLEReal& InitValue(TFLSetOf<TPXElement>& set, std::string_view key)
{
    return set.Real(
        key, [](TPXElement& e) { return e.InitValue; },
        [](TPXElement& e, double v) { e.SetInitValue(v); });
}

} // namespace PXEntries

namespace PXRows {

using E = TPXElement;

void Place()
{
    TEEEIntPaar::Create<E>(
        PXText("upxcontrols.spxpos", "Position", "Position"),
        "X =", "Y =", [](E& e) { return int32_t(e.x()); }, &E::SetLeft,
        [](E& e) { return int32_t(e.y()); }, &E::SetTop);
    TEEEIntPaar::Create<E>(
        PXText("upxcontrols.spxsize", "Abmaße", "Size"),
        PXText("upxcontrols.spxwidth", "Breite", "Width"),
        PXText("upxcontrols.spxheight", "Höhe", "Height"), [](E& e) { return int32_t(e.width()); },
        &E::SetWidth, [](E& e) { return int32_t(e.height()); }, &E::SetHeight);
}

void BackColor()
{
    TEEEFarbe::Create<E>(
        PXText("upxcontrols.spxbackcol", "Hintergrundfarbe", "Background color"),
        [](E& e) { return e.GetBackColor(); }, [](E& e, TColor c) { e.SetBackColor(c); });
}

void Frame()
{
    TEEEFarbe::Create<E>(
        PXText("upxcontrols.spxframecol", "Rahmenfarbe", "Frame color"),
        [](E& e) { return e.FrameColor; }, &E::SetFrameColor);
    TEEEIntFeld::Create<E>(
        PXText("upxcontrols.spxframewidth", "Rahmenbreite", "Frame width"),
        [](E& e) { return e.FrameWidth; }, &E::SetFrameWidth);
}

} // namespace PXRows

void DuplicatePX(TPXElement& original, TFLSetOf<TPXElement>* set, TPXElement* (*make)(TSheet*))
{
    TSheet* sheet = CurrentSheet();
    if (!sheet || !set)
        return;
    TPXElement* copy = make(sheet);
    if (!copy)
        return;
    TFileLoad::Main().ValueCopy(*set, *copy, original);
    copy->SetLeft(0);
    copy->SetTop(0);
    copy->UpdateEditFrame();
}

// ---------------------------------------------------------------------------

std::vector<TPXKind>& PXKinds()
{
    static std::vector<TPXKind> kinds{
        {"PXAnalogDisp", tcAnalogDisp, "PXANALOGDISP", {}, {}},
        {"PXNumericDisp", tcNumericDisp, "PXNUMERICDISP", {}, {}},
        {"PXTimeChart", tcTimeChart, "PXTIMECHART", {}, {}},
        {"PXXYChart", tcXYChart, "PXXYCHART", {}, {}},
        {"PXRemoteLabel", tcRemoteLabel, "PXREMOTELABEL", {}, {}},
        {"PXStringSend", tcStringSend, "PXSTRINGSEND", {}, {}},
        {"PXButton", tcButton, "PXBUTTON", {}, {}},
        {"PXLED", tcLED, "PXLED", {}, {}},
        {"PXFileRec", tcFileRec, "PXFILEREC", {}, {}},
        {"PXPicture", tcPicture, "PXPICTURE", {}, {}},
        {"PXSwitch", tcSwitch, "PXSWITCH", {}, {}},
        {"PXInOut", tcNone, "PXINOUT", {}, {}},
        {"PXBarGraph", tcBarGraph, "PXBarGraph", {}, {}},
        {"PXNumericOut", tcNumericOut, "PXNUMERICOUT", {}, {}},
    };
    return kinds;
}

bool RegisterPXKind(std::string_view setName, std::function<void()> buildListing,
                    std::function<void()> buildFileSet)
{
    for (TPXKind& kind : PXKinds()) {
        if (setName == kind.SetName) {
            kind.BuildListing = std::move(buildListing);
            kind.BuildFileSet = std::move(buildFileSet);
            return true;
        }
    }
    return false;
}

void BuildPXKinds()
{
    Refreshed.clear();
    InitOperators();
    InitFunctions();
    TInterpreter::Stack.Clear();
    for (TPXKind& kind : PXKinds()) {
        if (kind.BuildFileSet)
            kind.BuildFileSet();
    }
}

void BuildPXListings()
{
    for (TPXKind& kind : PXKinds()) {
        if (kind.BuildListing)
            kind.BuildListing();
    }
}
