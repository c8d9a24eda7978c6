#pragma once

// The project: general settings, the ports (the class-level port list),
// the sheets and their instruments, with the one load and the one save walk
// that the desktop program, the tests and plexato-cli share. The module
// operations of the instruments (binding pass, refresh, formula states)
// work on a project.
//
// The desktop program keeps one project for its whole run (MainProject());
// tests and tools may make their own. User-interface thread, except where
// an operation says otherwise.

#include "models/uPXModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QIODevice;
class TTerminal;
struct TTerminalHooks;

// ---------------------------------------------------------------------------
// The instrument kinds, in start-up order: analog display, numeric display,
// time chart, XY chart, remote label, string send, button, LED, file
// recorder, picture, switch bar, in/out, bar graph, numeric output.

struct TPXKind
{
    const char* ClassTag;
    int32_t TypeCode;
    const char* SetName;
    // Empty for a kind that is not built yet.
    std::function<std::unique_ptr<TPXModel>()> MakeModel;
    std::function<void(TFLSetOf<TPXModel>&)> DescribeSet;
};

const std::vector<TPXKind>& PXKinds();
const TPXKind* FindPXKind(std::string_view classTagOrSetName);

// ---------------------------------------------------------------------------

// "PXGENERAL", keys in file order. The desktop program keeps the console's
// values in the console itself and copies them here before every save; this
// copy is what plexato-cli reads and writes.
enum class TGeneralKey
{
    ShowCompileState,
    ConsoleActive,
    ConsoleRecActive,
    ConsoleRecFile,
    ConsoleFont,
    ConsoleBackColor,
    Reconnect
};

struct TGeneralSettings
{
    // The check box "Kompilierstatus" (on after start-up).
    bool ShowCompileState = true;
    // The console's start values.
    bool ConsoleActive = false;
    bool ConsoleRecActive = false;
    // As the console stores it: relative to the project directory when the
    // file lies there.
    std::string ConsoleRecFile = "ConsoleLog.txt";
    // Light yellow on dark grey, about 17 pixels high.
    TFontSpec ConsoleFont{"DejaVu Sans Mono", 13, 0x00ECFFFF, false, false, false, false};
    TColor ConsoleBackColor = 0x00474747;
    // A serial adapter that is unplugged while connected is waited for and
    // reopened instead of ending the connection ("reconnect", written only
    // when on, so projects without it keep their bytes and load as off).
    bool Reconnect = false;
};

// What the user interface lends the project; every member is optional.
struct TProjectHooks
{
    // A sheet or an instrument joined the project (its view is made here
    // unless it has one), or is about to leave it.
    std::function<void(TSheetModel&)> SheetAdded;
    std::function<void(TSheetModel&)> SheetRemoving;
    std::function<void(TPXModel&)> InstrumentAdded;
    std::function<void(TPXModel&)> InstrumentRemoving;
    // One key of the general settings was read from a file (its value is in
    // General already); keys the file lacks are not reported.
    std::function<void(TGeneralKey)> GeneralChanged;
    // Before a save: General takes the values from where the user changes
    // them.
    std::function<void()> CollectGeneral;
    // Edit mode keeps the formula states off.
    std::function<bool()> EditModeActive;
    // Shows or hides an instrument's view (the run view hides some).
    std::function<void(TPXModel&, bool visible)> SetVisible;
    // The caption of a new sheet numbered from 1 ("Blatt 2" without a hook).
    std::function<QString(int number)> SheetCaption;
    // The size a new sheet's background picture gets (the screen's).
    std::function<std::pair<int32_t, int32_t>()> DefaultPictureSize;
};

class TProjectModel
{
public:
    // Registers the project's sets in `files` in start-up order ("PXSHEET",
    // "PXGENERAL", "PXCOMPORT", "PXUDPPORT", the kinds) unless a set of the
    // name is there already, and starts as New leaves a project: one empty
    // sheet, current and fresh.
    explicit TProjectModel(TFileLoad& files);
    ~TProjectModel();
    TProjectModel(const TProjectModel&) = delete;
    TProjectModel& operator=(const TProjectModel&) = delete;

    TFileLoad& Files() const { return FFiles; }
    TProjectHooks Hooks;
    TGeneralSettings General;

    // The channel table the instruments bind to and their formulas read.
    TTerminal* Terminal() const { return FTerminal; }
    void SetTerminal(TTerminal* terminal) { FTerminal = terminal; }

    // Sheets, in tab order.
    const std::vector<std::unique_ptr<TSheetModel>>& Sheets() const { return FSheets; }
    int SheetIndex(const TSheetModel* sheet) const; // -1 when not listed
    TSheetModel& AddSheet();
    void DeleteSheet(int index); // never the last one
    void MoveSheet(int from, int to);
    TSheetModel* CurrentSheet() const { return FCurrent; }
    void SetCurrentSheet(TSheetModel* sheet) { FCurrent = sheet; }
    // True after start-up and after a reset: the next "PXSHEET" set read
    // fills the first sheet instead of adding one.
    bool FirstSheetFresh = true;
    // The sheet a "PXSHEET" block fills.
    TSheetModel* SheetForLoad();
    // The sheet whose list holds the instrument, or null.
    TSheetModel* SheetOf(const TPXModel* e) const;

    // Deletes every sheet but the first, empties it, resets its background
    // and caption, and makes it current and fresh.
    void ClearSheets();
    // ClearSheets, and removes every port.
    void Reset();

    // A new instrument of the kind (class tag or set name) on the current
    // sheet; null for an unknown kind or without a current sheet.
    TPXModel* NewInstrument(std::string_view kind);
    // The kind's set in this project.
    TFLSetOf<TPXModel>* KindSet(std::string_view classTag) const;
    TFLSet* SheetSet() const { return FSheetSet; }
    TFLSet* GeneralSet() const { return FGeneralSet; }

    // The save walk: general settings, ports, then each sheet followed by
    // its instruments; attached instruments are written by their host.
    void WriteProject(TFLWriter& w);
    bool SaveToDevice(QIODevice& device);
    void LoadFromDevice(QIODevice& device);

    // Every instrument of every sheet, in sheet order and list order.
    std::vector<TPXModel*> AllInstruments() const;

    // The binding pass: tokenises and parses every formula and fills the
    // channel table's trigger and output lists; nothing while connected.
    void BindAll();
    // One instrument's step of the pass; the lists are only added to.
    void BindInstrument(TPXModel& e);
    // The instruments refreshed by the periodic refresh, rebuilt by BindAll.
    const std::vector<TPXModel*>& RefreshList() const { return FRefreshList; }
    // One refresh walk: Refresh on every listed instrument whose Changed is set.
    void RefreshInstruments();
    void InstrumentsStarted();
    void InstrumentsStopped();
    // "Werte löschen": Reset on every instrument of every sheet.
    void ResetAllValues();
    void SetRunVisibility(bool visible);
    // Edit mode is on (the user interface says so through its hook).
    bool EditModeOn() const;
    bool FormulaStatesShown() const { return FStatesShown; }
    void ShowFormulaStates();
    void HideFormulaStates();
    // Fills the channel table hooks that belong to the instruments.
    void InstallInstrumentHooks(TTerminalHooks& hooks);

    // Called by the sheets.
    void InstrumentJoined(TSheetModel& sheet, TPXModel& e);
    void InstrumentLeaving(TPXModel& e);
    std::pair<int32_t, int32_t> DefaultPictureSize() const;
    QString NewSheetCaption(int number) const;

private:
    void RegisterSets();

    TFileLoad& FFiles;
    TTerminal* FTerminal = nullptr;
    std::vector<std::unique_ptr<TSheetModel>> FSheets;
    TSheetModel* FCurrent = nullptr;
    TFLSet* FSheetSet = nullptr;
    TFLSet* FGeneralSet = nullptr;
    TFLEintrag* FReconnectEntry = nullptr;
    std::vector<std::pair<std::string, TFLSetOf<TPXModel>*>> FKindSets;
    std::vector<TPXModel*> FRefreshList;
    bool FStatesShown = false;
};

// The desktop program's project, on TFileLoad::Main().
TProjectModel& MainProject();
