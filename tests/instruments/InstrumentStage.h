#pragma once

// What the instrument tests stand on: the channel table with the
// instruments' hooks, a current sheet, a port that keeps what it is given,
// and a property panel at the right of a window as the main window has it.

#include "instruments/uPXAnalogDisp.h"
#include "instruments/uPXControls.h"
#include "instruments/uPXKindViews.h"
#include "instruments/uPXNumericDisp.h"
#include "instruments/uPXNumericOut.h"
#include "models/ModelKit.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uSendAnim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

// The colour of the newest send indicator's bar on `control`, as painted;
// invalid when no indicator runs. On a narrow instrument the bar starts
// outside the control, so there its own colour is read.
inline QColor IndicatorColor(QWidget& control)
{
    const QList<TAnim*> anims = control.findChildren<TAnim*>();
    if (anims.isEmpty() || !anims.last()->Bar())
        return {};
    const QWidget* bar = anims.last()->Bar();
    const QPoint inside = bar->geometry().center();
    if (!control.rect().contains(inside))
        return bar->palette().color(QPalette::Window);
    return control.grab().toImage().pixelColor(inside);
}

// A test class derives from it and calls Start in init(), Stop in cleanup().
// The sheet shows the main project's first sheet; instruments made on it,
// read from a file or pasted get their widgets as in the program.
class TInstrumentStage
{
protected:
    void Start(int sheetWidth, int sheetHeight, bool withPort)
    {
        RegisterPXWidgetKinds();
        TProjectModel& project = MainProject();
        Terminal = std::make_unique<TTerminal>();
        LinkPortsTo(*Terminal);
        project.SetTerminal(Terminal.get());
        TTerminalHooks hooks;
        project.InstallInstrumentHooks(hooks);
        Terminal->SetHooks(hooks);
        project.ClearSheets();
        project.Hooks.InstrumentAdded = [](TPXModel& model) {
            if (!model.View())
                MakeInstrumentView(SheetView(model.Sheet()), model);
        };
        Sheet = std::make_unique<TSheet>(nullptr, *project.Sheets().front());
        Sheet->resize(sheetWidth, sheetHeight);
        Sheet->show();
        SetCurrentSheet(Sheet.get());
        if (withPort)
            Port =
                static_cast<TRecordingPort*>(&TPXPort::AddPort(std::make_unique<TRecordingPort>()));
    }

    void Stop()
    {
        Terminal->Disconnect();
        TPXPort::RemoveAllPorts();
        Port = nullptr;
        TProjectModel& project = MainProject();
        project.ClearSheets();
        project.Hooks.InstrumentAdded = nullptr;
        Sheet.reset();
        project.SetTerminal(nullptr);
        Terminal.reset();
    }

    // A new instrument of widget kind W on the sheet, its formula bound and
    // the table connected.
    template <class W> W* NewBound(const QString& source)
    {
        auto* w = new W(Sheet.get());
        w->Model().SetSource(source);
        MainProject().BindAll();
        Terminal->Connect();
        return w;
    }

    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TSheet> Sheet;
    TRecordingPort* Port = nullptr;
};

// A property panel of its own for one test; the listings go with it.
struct TPanelStage
{
    // Declared first, so that it outlives the form in Window.
    TPropertyEditor Editor;
    QWidget Window;
    TPropertyForm* Form = nullptr;

    TPanelStage()
    {
        Window.resize(1000, 720);
        auto* panel = new QWidget(&Window);
        panel->setGeometry(600, 0, 400, 720);
        Form = new TPropertyForm(&Window);
        Form->Install(panel, Editor);
        Editor.InitPanel();
        Window.show();
    }

    ~TPanelStage()
    {
        Editor.InitPanel(); // drops the listings while their form still exists
    }
};

// A project file of a sheet's instruments in a folder of its own, written
// and read by the project loader; the loader's file name and writer are put
// back when it goes.
class TSheetFile
{
public:
    explicit TSheetFile(TSheet& sheet) : FSheet(sheet)
    {
        TFileLoad& loader = TFileLoad::Main();
        FSavedName = loader.ProjectFileName;
        FSavedWriter = loader.OnWriteProject;
    }
    ~TSheetFile()
    {
        TFileLoad& loader = TFileLoad::Main();
        loader.ProjectFileName = FSavedName;
        loader.OnWriteProject = FSavedWriter;
    }
    TSheetFile(const TSheetFile&) = delete;
    TSheetFile& operator=(const TSheetFile&) = delete;

    // Writes every instrument of the sheet (attached ones go with their
    // hosts) and reads the file back into Lines and Keys.
    bool Save()
    {
        if (!FDir.isValid())
            return false;
        TFileLoad& loader = TFileLoad::Main();
        loader.ProjectFileName = Path().toStdString();
        loader.OnWriteProject = [this](TFLWriter& w) {
            for (TPXModel* e : FSheet.Model().Instruments())
                if (!e->IsAttached && e->FileSet)
                    w.Write(e->FileSet, *e);
        };
        const bool saved = loader.SaveToFile();
        loader.OnWriteProject = FSavedWriter;
        QFile file(Path());
        if (!saved || !file.open(QIODevice::ReadOnly))
            return false;
        Lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        Keys.clear();
        for (const QString& line : Lines.mid(1))
            Keys << line.section(' ', 0, 0);
        return true;
    }

    // Reads the file as a project, as opening it does: into the current sheet.
    bool Load()
    {
        TFileLoad& loader = TFileLoad::Main();
        loader.ProjectFileName = Path().toStdString();
        return loader.LoadFromFile();
    }

    QString Path() const { return QDir(FDir.path()).filePath("sheet.plex"); }

    QStringList Lines; // as written
    QStringList Keys;  // the first word of each line after the first

private:
    TSheet& FSheet;
    QTemporaryDir FDir;
    std::string FSavedName;
    std::function<void(TFLWriter&)> FSavedWriter;
};

// Works one control of a listing row as a user does: "edit", "edit1" or
// "edit2" get `typed` and Enter, "check" is clicked, "box" is stepped with
// the arrow keys to the index `typed`, "face" and "size" are the font row's
// fields. False when the row has no such control.
inline bool DriveRow(TEEEintrag* entry, const QString& control, const QString& typed)
{
    const auto type = [&typed](QLineEdit* edit) {
        if (!edit)
            return false;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    };
    const bool first = control == "edit1";
    if (control == "edit") {
        if (auto* r = qobject_cast<TEEEZeichenUAuswahl*>(entry))
            return type(r->Edit);
        if (auto* r = qobject_cast<TEEEEinfachFeld*>(entry))
            return type(r->Edit);
        if (auto* r = qobject_cast<TEEEFarbe*>(entry))
            return type(r->Edit);
        if (auto* r = qobject_cast<TEEEEingang*>(entry))
            return type(r->Edit);
    } else if (control == "edit1" || control == "edit2") {
        if (auto* r = qobject_cast<TEEEPaarFeld*>(entry))
            return type(first ? r->Edit1 : r->Edit2);
        if (auto* r = qobject_cast<TEEEDoppelFeld*>(entry))
            return type(first ? r->Edit1 : r->Edit2);
    } else if (control == "check") {
        QCheckBox* check = nullptr;
        if (auto* r = qobject_cast<TEEEZeichenUAuswahl*>(entry))
            check = r->Check;
        else if (auto* r = qobject_cast<TEEEAuswahlFeld*>(entry))
            check = r->Check;
        if (!check)
            return false;
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        return true;
    } else if (control == "box") {
        auto* r = qobject_cast<TEEEAuswahlbox*>(entry);
        if (!r)
            return false;
        r->Box->setFocus();
        const int target = typed.toInt();
        while (r->Box->currentIndex() < target)
            QTest::keyClick(r->Box, Qt::Key_Down);
        while (r->Box->currentIndex() > target)
            QTest::keyClick(r->Box, Qt::Key_Up);
        return true;
    } else if (control == "face" || control == "size") {
        if (auto* r = qobject_cast<TEEEFont*>(entry))
            return type(control == "face" ? r->FaceEdit : r->SizeEdit);
    }
    return false;
}

// A property of an instrument as its project file writes it, by file key
// ("decimal", "position", "font" ...); the key in angle brackets when the
// kind's set has no such key, so that a comparison fails with it.
inline QString FileValue(TPXModel& e, const QString& key)
{
    if (!e.FileSet)
        return "<no file set>";
    for (const auto& entry : e.FileSet->Entries())
        if (QString::fromStdString(entry->Key) == key)
            return QString::fromStdString(entry->GetValueText(&e));
    return "<" + key + ">";
}

// The row of a listing whose label reads `caption` (the first such row), or
// null.
inline TEEEintrag* RowByCaption(TEEListing& listing, const QString& caption)
{
    for (TEEEintrag* row : listing.Rows)
        for (const QLabel* label : row->findChildren<QLabel*>())
            if (label->text() == caption)
                return row;
    return nullptr;
}

// The columns of a panel-editing table: the row's caption, the control
// worked, what is typed, the file key read back and its expected text.
inline void AddPanelEditColumns()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
}

// Shows the instrument's listing on `panel`, works `control` of the row
// captioned `caption` and reads the file key `key` back. A text in angle
// brackets when the row could not be found or worked.
inline QString PanelEdit(TPropertyEditor& panel, TPXElement& instrument, const QString& caption,
                         const QString& control, const QString& typed, const QString& key)
{
    TEEListing* listing = instrument.GetListing(panel);
    if (!listing)
        return "<no listing>";
    panel.ShowListing(listing, &instrument);
    TEEEintrag* entry = RowByCaption(*listing, caption);
    if (!entry)
        return "<no row " + caption + ">";
    if (!entry->isVisible() || !DriveRow(entry, control, typed))
        return "<row not worked>";
    return FileValue(instrument.Model(), key);
}

// PanelEdit with the current row of a table made by AddPanelEditColumns.
inline QString PanelEditRow(TPropertyEditor& panel, TPXElement& instrument)
{
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    return PanelEdit(panel, instrument, caption, control, typed, key);
}
