/*
 * Holds the whole project: the table of instrument kinds, the file sets for loading and saving,
 * the sheets with their instruments, and the passes that bind, refresh and show formula states.
 * The constructor registers every set before anything can be loaded. Each set's factory decides
 * where a block lands: a "PXSHEET" block picks its sheet through SheetForLoad and makes it
 * current, and the instrument blocks after it are built on that sheet by NewInstrument. BindAll
 * fills the terminal's receiver and sender lists and the refresh list, which the terminal then
 * drives through the hooks from InstallInstrumentHooks. Sheet and instrument changes reach the
 * user interface only through the optional Hooks.
 */
#include "uProjectModel.h"

#include "models/uAnalogDispModel.h"
#include "models/uBarGraphModel.h"
#include "models/uButtonModel.h"
#include "models/uFileRecModel.h"
#include "models/uInOutModel.h"
#include "models/uLedModel.h"
#include "models/uNumericDispModel.h"
#include "models/uNumericOutModel.h"
#include "models/uPictureModel.h"
#include "models/uRemoteLabelModel.h"
#include "models/uStringSendModel.h"
#include "models/uSwitchModel.h"
#include "models/uTimeChartModel.h"
#include "models/uXYChartModel.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uTerminal.h"

#include <QIODevice>

#include <algorithm>

// ---------------------------------------------------------------------------
// Kinds

namespace {

// The factory builds an M and hands it back as a TPXModel. DescribeSet points at M's static
// DescribeSet, so every M needs a default constructor and that static member.
template <class M> TPXKind Kind(const char* tag, int32_t code, const char* set)
{
    return {tag, code, set, [] { return std::unique_ptr<TPXModel>(std::make_unique<M>()); },
            &M::DescribeSet};
}

} // namespace

const std::vector<TPXKind>& PXKinds()
{
    // Built once, on the first call. This order is also the order in which RegisterSets creates
    // the kind sets.
    static const std::vector<TPXKind> kinds{
        Kind<TAnalogDispModel>("PXAnalogDisp", tcAnalogDisp, "PXANALOGDISP"),
        Kind<TNumericDispModel>("PXNumericDisp", tcNumericDisp, "PXNUMERICDISP"),
        Kind<TTimeChartModel>("PXTimeChart", tcTimeChart, "PXTIMECHART"),
        Kind<TXYChartModel>("PXXYChart", tcXYChart, "PXXYCHART"),
        Kind<TRemoteLabelModel>("PXRemoteLabel", tcRemoteLabel, "PXREMOTELABEL"),
        Kind<TStringSendModel>("PXStringSend", tcStringSend, "PXSTRINGSEND"),
        Kind<TButtonModel>("PXButton", tcButton, "PXBUTTON"),
        Kind<TLedModel>("PXLed", tcLED, "PXLED"),
        Kind<TFileRecModel>("PXFileRec", tcFileRec, "PXFILEREC"),
        Kind<TPictureModel>("PXPicture", tcPicture, "PXPICTURE"),
        Kind<TSwitchModel>("PXSwitch", tcSwitch, "PXSWITCH"),
        Kind<TInOutModel>("PXInOut", tcNone, "PXINOUT"),
        Kind<TBarGraphModel>("PXBarGraph", tcBarGraph, "PXBarGraph"),
        Kind<TNumericOutModel>("PXNumericOut", tcNumericOut, "PXNUMERICOUT"),
    };
    return kinds;
}

// A linear search that returns the first entry whose class tag or set name is exactly equal to the
// name, or null when none is.
const TPXKind* FindPXKind(std::string_view name)
{
    for (const TPXKind& kind : PXKinds())
        if (name == kind.ClassTag || name == kind.SetName)
            return &kind;
    return nullptr;
}

// ---------------------------------------------------------------------------

TProjectModel::TProjectModel(TFileLoad& files) : FFiles(files)
{
    // The sets must exist before the first sheet is made, so that a load can start at any time.
    // FirstSheetFresh starts true, so the first "PXSHEET" block read fills this sheet instead of
    // adding one.
    RegisterSets();
    FSheets.push_back(std::make_unique<TSheetModel>(*this));
    FCurrent = FSheets.front().get();
    FCurrent->SetCaption(NewSheetCaption(1));
    // The ports read the setting at each connect.
    TPXPort::SetReconnectSetting(&General.Reconnect);
}

TProjectModel::~TProjectModel()
{
    // The ports hold a pointer to this project's General.Reconnect, which dies with the project.
    // The pointer is cleared only if it is still ours, so a setting installed by another project
    // stays in place.
    if (TPXPort::ReconnectSetting() == &General.Reconnect)
        TPXPort::SetReconnectSetting(nullptr);
    // The instruments leave while the project is still whole.
    for (auto it = FSheets.rbegin(); it != FSheets.rend(); ++it)
        (*it)->Clear();
    FSheets.clear();
}

void TProjectModel::RegisterSets()
{
    // A set that the loader already has under this name is kept as it is, together with its
    // callbacks.
    if (FFiles.FindSet("PXSHEET") == nullptr) {
        // Every "PXSHEET" block read asks this factory for its object. SheetForLoad also makes
        // that sheet current for the instruments that follow.
        auto& set = FFiles.CreateSet<TSheetModel>("PXSHEET", [this] { return SheetForLoad(); });
        set.String(
            "name", [](TSheetModel& s) { return s.Caption().toStdString(); },
            [](TSheetModel& s, const std::string& v) { s.SetCaption(QString::fromStdString(v)); });
        set.String(
            "picFile", [](TSheetModel& s) { return s.PicFile().toStdString(); },
            [](TSheetModel& s, const std::string& v) { s.SetPicFile(QString::fromStdString(v)); });
        set.Enum("picMode", {"stretch", "fixWidth", "fixHeight", "orig"}, &TSheetModel::PicMode,
                 &TSheetModel::SetPicMode);
        set.Integer("picWidth", &TSheetModel::PicWidth, &TSheetModel::SetPicWidth);
        set.Integer("picHeight", &TSheetModel::PicHeight, &TSheetModel::SetPicHeight);
        set.Color("bckColor", &TSheetModel::RunColor, &TSheetModel::SetRunColor);
        set.Color("editColor", &TSheetModel::EditColor, &TSheetModel::SetEditColor);
    }
    FSheetSet = FFiles.FindSet("PXSHEET");

    if (FFiles.FindSet("PXGENERAL") == nullptr) {
        // Returning this means every key of the block is written into this project's General.
        // Switching Reconnect off is reported through GeneralChanged, so the user interface also
        // shows off when the block has no reconnect key.
        auto& set = FFiles.CreateSet<TProjectModel>("PXGENERAL", [this] {
            // The reconnect key is written only when on: a block without it
            // means off, whatever the project had before.
            if (FFiles.Loading() && General.Reconnect) {
                General.Reconnect = false;
                if (Hooks.GeneralChanged)
                    Hooks.GeneralChanged(TGeneralKey::Reconnect);
            }
            return this;
        });
        // Each key stores its value and tells the user interface which one
        // came, so keys a file lacks leave the rest as they are.
        const auto changed = [](TProjectModel& p, TGeneralKey key) {
            if (p.Hooks.GeneralChanged)
                p.Hooks.GeneralChanged(key);
        };
        set.Bool(
            "showCompileState", [](TProjectModel& p) { return p.General.ShowCompileState; },
            [changed](TProjectModel& p, bool on) {
                p.General.ShowCompileState = on;
                changed(p, TGeneralKey::ShowCompileState);
            });
        set.Bool(
            "consoleActive", [](TProjectModel& p) { return p.General.ConsoleActive; },
            [changed](TProjectModel& p, bool on) {
                p.General.ConsoleActive = on;
                changed(p, TGeneralKey::ConsoleActive);
            });
        set.Bool(
            "consoleRecActive", [](TProjectModel& p) { return p.General.ConsoleRecActive; },
            [changed](TProjectModel& p, bool on) {
                p.General.ConsoleRecActive = on;
                changed(p, TGeneralKey::ConsoleRecActive);
            });
        set.String(
            "consoleRecFile", [](TProjectModel& p) { return p.General.ConsoleRecFile; },
            [changed](TProjectModel& p, const std::string& name) {
                p.General.ConsoleRecFile = name;
                changed(p, TGeneralKey::ConsoleRecFile);
            });
        set.Font(
            "consoleFont", [](TProjectModel& p) { return p.General.ConsoleFont; },
            [changed](TProjectModel& p, const TFontSpec& font) {
                p.General.ConsoleFont = font;
                changed(p, TGeneralKey::ConsoleFont);
            });
        set.Color(
            "consoleBackColor", [](TProjectModel& p) { return p.General.ConsoleBackColor; },
            [changed](TProjectModel& p, TColor color) {
                p.General.ConsoleBackColor = color;
                changed(p, TGeneralKey::ConsoleBackColor);
            });
        set.Bool(
            "reconnect", [](TProjectModel& p) { return p.General.Reconnect; },
            [changed](TProjectModel& p, bool on) {
                p.General.Reconnect = on;
                changed(p, TGeneralKey::Reconnect);
            });
    }
    // The reconnect entry is kept so that WriteProject can turn its Active flag on and off. It
    // stays null when the set has no "reconnect" key.
    FGeneralSet = FFiles.FindSet("PXGENERAL");
    if (FGeneralSet)
        for (const auto& entry : FGeneralSet->Entries())
            if (entry->Key == "reconnect")
                FReconnectEntry = entry.get();

    // The port classes register and describe their own sets.
    if (FFiles.FindSet("PXCOMPORT") == nullptr)
        TComPort::RegisterFileSet(FFiles);
    if (FFiles.FindSet("PXUDPPORT") == nullptr)
        TUDPPort::RegisterFileSet(FFiles);

    for (const TPXKind& kind : PXKinds()) {
        if (!kind.DescribeSet)
            continue;
        // The cast gives null for a set of this name that does not hold TPXModel objects. A new
        // set is then created, and it is also created when the name does not match exactly.
        auto* set = dynamic_cast<TFLSetOf<TPXModel>*>(FFiles.FindSet(kind.SetName));
        if (set == nullptr || set->Name != kind.SetName) {
            // Copied into a string so that the factory lambda owns its own tag.
            const std::string tag = kind.ClassTag;
            set = &FFiles.CreateSet<TPXModel>(kind.SetName,
                                              [this, tag] { return NewInstrument(tag); });
            kind.DescribeSet(*set);
        }
        // Recorded for each kind, whether the set is new or reused. KindSet looks here when an
        // instrument joins.
        FKindSets.emplace_back(kind.ClassTag, set);
    }
}

// ---------------------------------------------------------------------------
// Sheets

int TProjectModel::SheetIndex(const TSheetModel* sheet) const
{
    for (size_t i = 0; i < FSheets.size(); ++i)
        if (FSheets[i].get() == sheet)
            return int(i);
    return -1;
}

TSheetModel& TProjectModel::AddSheet()
{
    FSheets.push_back(std::make_unique<TSheetModel>(*this));
    TSheetModel& sheet = *FSheets.back();
    // The number is the new count of sheets. Without a hook, a third sheet is called "Blatt 3"
    // even if a "Blatt 3" was deleted and recreated earlier, so captions can repeat.
    sheet.SetCaption(NewSheetCaption(int(FSheets.size())));
    if (Hooks.SheetAdded)
        Hooks.SheetAdded(sheet);
    return sheet;
}

void TProjectModel::DeleteSheet(int index)
{
    // Out-of-range indexes are ignored, and so is any request while only one sheet is left.
    if (index < 0 || index >= int(FSheets.size()) || FSheets.size() <= 1)
        return;
    TSheetModel* sheet = FSheets[size_t(index)].get();
    // The sheet's instruments are removed first, while the sheet is still listed and the project
    // is whole. Only then is the user interface told that the sheet is going.
    sheet->Clear();
    if (Hooks.SheetRemoving)
        Hooks.SheetRemoving(*sheet);
    if (FCurrent == sheet)
        FCurrent = nullptr;
    // Keeps the sheet alive after it leaves the vector. It is destroyed when this function
    // returns.
    std::unique_ptr<TSheetModel> doomed = std::move(FSheets[size_t(index)]);
    FSheets.erase(FSheets.begin() + index);
    if (!FCurrent)
        FCurrent = FSheets[size_t(std::min<int>(index, int(FSheets.size()) - 1))].get();
}

void TProjectModel::MoveSheet(int from, int to)
{
    const int n = int(FSheets.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Erase, then insert into the shortened vector. Example: moving 0 to 2 in three sheets leaves
    // two, and inserting at 2 appends, so the sheet ends up last. The sheet pointers, FCurrent
    // among them, stay valid.
    auto moved = std::move(FSheets[size_t(from)]);
    FSheets.erase(FSheets.begin() + from);
    FSheets.insert(FSheets.begin() + to, std::move(moved));
}

TSheetModel* TProjectModel::SheetForLoad()
{
    // Only the first "PXSHEET" block after start-up or ClearSheets reuses the first sheet. Every
    // later block adds a sheet.
    if (FirstSheetFresh) {
        FirstSheetFresh = false;
        FCurrent = FSheets.front().get();
        return FCurrent;
    }
    FCurrent = &AddSheet();
    return FCurrent;
}

TSheetModel* TProjectModel::SheetOf(const TPXModel* e) const
{
    for (const auto& sheet : FSheets)
        if (sheet->Holds(e))
            return sheet.get();
    return nullptr;
}

void TProjectModel::ClearSheets()
{
    // Deletes from the back through DeleteSheet, so the hooks fire for each sheet. DeleteSheet
    // refuses the last sheet, and the loop stops there.
    while (FSheets.size() > 1)
        DeleteSheet(int(FSheets.size()) - 1);
    TSheetModel& first = *FSheets.front();
    first.Clear();
    first.ResetBackground();
    first.SetCaption(NewSheetCaption(1));
    FCurrent = &first;
    FirstSheetFresh = true;
}

void TProjectModel::Reset()
{
    ClearSheets();
    TPXPort::RemoveAllPorts();
}

QString TProjectModel::NewSheetCaption(int number) const
{
    // Without a hook the caption is "Blatt " followed by the number.
    return Hooks.SheetCaption ? Hooks.SheetCaption(number) : QStringLiteral("Blatt %1").arg(number);
}

std::pair<int32_t, int32_t> TProjectModel::DefaultPictureSize() const
{
    // Without a hook a new sheet's picture size is {0, 0}.
    return Hooks.DefaultPictureSize ? Hooks.DefaultPictureSize()
                                    : std::pair<int32_t, int32_t>{0, 0};
}

// ---------------------------------------------------------------------------
// Instruments

TPXModel* TProjectModel::NewInstrument(std::string_view name)
{
    const TPXKind* kind = FindPXKind(name);
    // During a load, FCurrent is the sheet of the last "PXSHEET" block read, so instruments land
    // on that sheet.
    if (!kind || !kind->MakeModel || !FCurrent)
        return nullptr;
    // The sheet takes ownership of the new model and returns a reference to the stored object.
    return &FCurrent->Adopt(kind->MakeModel());
}

TFLSetOf<TPXModel>* TProjectModel::KindSet(std::string_view classTag) const
{
    for (const auto& [tag, set] : FKindSets)
        if (tag == classTag)
            return set;
    return nullptr;
}

void TProjectModel::InstrumentJoined(TSheetModel&, TPXModel& e)
{
    // A kind the project does not list may bring a set of its own.
    if (TFLSetOf<TPXModel>* set = KindSet(e.ClassTag))
        e.FileSet = set;
    if (Hooks.InstrumentAdded)
        Hooks.InstrumentAdded(e);
}

void TProjectModel::InstrumentLeaving(TPXModel& e)
{
    // The instrument and its attached children leave the refresh list, so a later
    // RefreshInstruments never reaches models that are being removed.
    std::erase(FRefreshList, &e);
    for (const auto& child : e.Attached())
        std::erase(FRefreshList, child.get());
    if (Hooks.InstrumentRemoving)
        Hooks.InstrumentRemoving(e);
}

std::vector<TPXModel*> TProjectModel::AllInstruments() const
{
    std::vector<TPXModel*> all;
    for (const auto& sheet : FSheets)
        all.insert(all.end(), sheet->Instruments().begin(), sheet->Instruments().end());
    return all;
}

// ---------------------------------------------------------------------------
// Saving and loading

void TProjectModel::WriteProject(TFLWriter& w)
{
    // Collecting first makes General hold the user interface's current values before they are
    // written.
    if (Hooks.CollectGeneral)
        Hooks.CollectGeneral();
    // The reconnect key is written only while Reconnect is on.
    if (FReconnectEntry)
        FReconnectEntry->Active = General.Reconnect;
    // The general block is written only when the registered set was made for TProjectModel
    // objects.
    if (FGeneralSet && FGeneralSet->ObjectType == typeid(TProjectModel))
        w.Write(FGeneralSet, *this);
    for (const auto& port : TPXPort::PortList()) {
        // Ports are written by their dynamic type. A port that is neither serial nor UDP is not
        // written.
        if (auto* com = dynamic_cast<TComPort*>(port.get()))
            w.Write(TComPort::FileSet(), *com);
        else if (auto* udp = dynamic_cast<TUDPPort*>(port.get()))
            w.Write(TUDPPort::FileSet(), *udp);
    }
    for (const auto& sheet : FSheets) {
        if (FSheetSet && FSheetSet->ObjectType == typeid(TSheetModel))
            w.Write(FSheetSet, *sheet);
        // Attached instruments are skipped here because their host writes them.
        for (TPXModel* e : sheet->Instruments())
            if (!e->IsAttached && e->FileSet)
                w.Write(e->FileSet, *e);
    }
}

bool TProjectModel::SaveToDevice(QIODevice& device)
{
    // The loader's save calls back into this project's walk. The callback is removed right after
    // the save.
    FFiles.OnWriteProject = [this](TFLWriter& w) {
        WriteProject(w);
    };
    const bool ok = FFiles.SaveToDevice(device);
    FFiles.OnWriteProject = nullptr;
    return ok;
}

void TProjectModel::LoadFromDevice(QIODevice& device)
{
    FFiles.LoadFromDevice(device);
}

// ---------------------------------------------------------------------------
// Binding, refresh, formula states

void TProjectModel::BindInstrument(TPXModel& e)
{
    e.BeforeBind();
    // Cleared first, so an output whose formula no longer passes ends up with no channel.
    e.OutChannel = 0;
    // Number inputs and in/out instruments need the postfix list.
    const bool parse = e.IoKind == ioNumberIn || e.IoKind == ioInOut;
    e.Formula.Compile(e.Source().toStdString(), parse);
    e.FormulaOk = e.Formula.Ok();
    e.FormulaEmpty = e.Formula.Empty();
    e.FChannels = e.Formula.Channels();
    // True when the whole formula is one token and names exactly one channel, which is the case of
    // a lone channel reference.
    const bool single = e.Formula.TokenCount() == 1 && e.FChannels.size() == 1;

    const auto subscribe = [this, &e] {
        if (FTerminal)
            for (int32_t ch : e.FChannels)
                FTerminal->AddReceiver(ch, &e); // at most once per list
    };
    switch (e.IoKind) {
    case ioNumberIn:
        if (e.FormulaOk)
            subscribe();
        break;
    case ioTextIn:
        // A text input must read exactly one channel, or its formula counts as failed.
        e.FormulaOk = e.FormulaOk && single;
        if (e.FormulaOk)
            subscribe();
        break;
    case ioInOut:
        if (e.FormulaOk) {
            subscribe();
            // Marked as computed unless the formula is that one channel on its own.
            e.Computed = !single;
        }
        break;
    case ioOut:
        e.FormulaOk = e.FormulaOk && single;
        if (e.FormulaOk) {
            e.OutChannel = e.FChannels.front();
            if (FTerminal)
                FTerminal->AddSender(e.OutChannel, &e);
        }
        // An output never counts as a dependency.
        e.FChannels.clear();
        break;
    default:
        // Every other kind of instrument is left without a working formula.
        e.FormulaOk = false;
        break;
    }
}

void TProjectModel::BindAll()
{
    // Nothing is rebound while the terminal is connected. Otherwise its lists are emptied first,
    // because BindInstrument only adds to them.
    if (FTerminal) {
        if (FTerminal->IsConnected())
            return;
        FTerminal->ClearReceivers();
        FTerminal->ClearSenders();
    }
    const std::vector<TPXModel*> all = AllInstruments();
    for (TPXModel* e : all)
        BindInstrument(*e);
    // Rebuilt from scratch with the instruments whose RefreshByTimer is set.
    FRefreshList.clear();
    for (TPXModel* e : all)
        if (e->RefreshByTimer)
            FRefreshList.push_back(e);
}

void TProjectModel::RefreshInstruments()
{
    // Index walk: a refresh may not add or remove instruments, but it must
    // not overrun if one goes away anyway.
    for (size_t i = 0; i < FRefreshList.size(); ++i) {
        TPXModel* e = FRefreshList[i];
        // Changed is read with acquire ordering, and only instruments that report a change are
        // refreshed.
        if (e->Changed.load(std::memory_order_acquire))
            e->Refresh();
    }
}

void TProjectModel::InstrumentsStarted()
{
    for (TPXModel* e : AllInstruments())
        if (e->WantsConnectEvents)
            e->Connected();
}

void TProjectModel::InstrumentsStopped()
{
    for (TPXModel* e : AllInstruments())
        if (e->WantsConnectEvents)
            e->Disconnected();
}

void TProjectModel::ResetAllValues()
{
    for (TPXModel* e : AllInstruments())
        e->Reset();
}

void TProjectModel::SetRunVisibility(bool visible)
{
    if (!Hooks.SetVisible)
        return;
    // Only instruments hidden in the run view change their visibility; attached ones are not
    // touched.
    for (TPXModel* e : AllInstruments())
        if (e->HideInRun && !e->IsAttached)
            Hooks.SetVisible(*e, visible);
}

bool TProjectModel::EditModeOn() const
{
    // False when the user interface lends no hook.
    return Hooks.EditModeActive && Hooks.EditModeActive();
}

void TProjectModel::ShowFormulaStates()
{
    // The states are not shown while the check box is off, while the terminal is connected, or
    // while edit mode is on.
    if (!General.ShowCompileState || (FTerminal && FTerminal->IsConnected()) || EditModeOn())
        return;
    // Set before the walk, so HideFormulaStates knows that there is something to undo.
    FStatesShown = true;
    for (TPXModel* e : AllInstruments())
        e->ShowFormulaState();
    // Instruments hidden in the run view show their state as well.
    SetRunVisibility(true);
}

void TProjectModel::HideFormulaStates()
{
    // Nothing happens unless ShowFormulaStates ran before.
    if (!FStatesShown)
        return;
    FStatesShown = false;
    for (TPXModel* e : AllInstruments())
        e->HideFormulaState();
    // In edit mode every instrument stays visible.
    SetRunVisibility(EditModeOn());
}

void TProjectModel::InstallInstrumentHooks(TTerminalHooks& hooks)
{
    hooks.RefreshInstruments = [this] {
        RefreshInstruments();
    };
    hooks.InstrumentsStarted = [this] {
        InstrumentsStarted();
    };
    hooks.InstrumentsStopped = [this] {
        InstrumentsStopped();
    };
    hooks.HideFormulaStates = [this] {
        HideFormulaStates();
    };
}

// Constructed on the first call, on the main file loader, and kept until the program ends.
TProjectModel& MainProject()
{
    static TProjectModel project(TFileLoad::Main());
    return project;
}
