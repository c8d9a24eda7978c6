#pragma once

// What the instrument tests stand on: the channel table with the
// instruments' hooks, a current sheet, a port that keeps what it is given,
// and a property panel at the right of a window as the main window has it.

#include "instruments/uPXControls.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

// A port that always opens and keeps what it was given to send.
class TRecordingPort : public TPXPort
{
public:
    void Connect() override
    {
        Connected = true;
        TPXPort::Connect();
    }
    void Disconnect() override { Connected = false; }
    void Start() override {}
    void Send(std::string_view frame) override
    {
        std::lock_guard guard(Lock);
        Sent << QString::fromLatin1(frame.data(), qsizetype(frame.size()));
    }

    std::mutex Lock;
    QStringList Sent;
};

// A test class derives from it and calls Start in init(), Stop in cleanup().
class TInstrumentStage
{
protected:
    void Start(int sheetWidth, int sheetHeight, bool withPort)
    {
        Terminal = std::make_unique<TTerminal>();
        SetPXTerminal(Terminal.get());
        TTerminalHooks hooks;
        InstallInstrumentHooks(hooks);
        Terminal->SetHooks(hooks);
        Sheet = std::make_unique<TSheet>(nullptr);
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
        Sheet.reset();
        SetCurrentSheet(nullptr);
        SetPXTerminal(nullptr);
        Terminal.reset();
    }

    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TSheet> Sheet;
    TRecordingPort* Port = nullptr;
};

// A property panel of its own for one test; the listings go with it.
struct TPanelStage
{
    QWidget Window;
    TPropertyForm* Form = nullptr;

    TPanelStage()
    {
        Window.resize(1000, 720);
        auto* panel = new QWidget(&Window);
        panel->setGeometry(600, 0, 400, 720);
        Form = new TPropertyForm(&Window);
        Form->Install(panel);
        TPropertyEditor::InitPanel();
        Window.show();
    }

    ~TPanelStage()
    {
        TPropertyEditor::InitPanel();
        TPropertyEditor::PanelProperties = nullptr;
        TPropertyEditor::PropertyForm = nullptr;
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

    // Writes every instrument of the sheet (output children go with their
    // hosts) and reads the file back into Lines and Keys.
    bool Save()
    {
        if (!FDir.isValid())
            return false;
        TFileLoad& loader = TFileLoad::Main();
        loader.ProjectFileName = Path().toStdString();
        loader.OnWriteProject = [this](TFLWriter& w) {
            for (TPXElement* e : FSheet.Instruments)
                if (!e->IsAttached)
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

    // Reads the file as a project, as opening it does.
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

// The properties every kind has, as text: "name", "source", "left", "top",
// "width", "height", "back", "frame", "frameWidth"; nothing for other keys.
inline std::optional<QString> BaseProperty(TPXElement& e, const QString& key)
{
    if (key == "name")
        return e.Name();
    if (key == "source")
        return e.Source();
    if (key == "left")
        return QString::number(e.x());
    if (key == "top")
        return QString::number(e.y());
    if (key == "width")
        return QString::number(e.width());
    if (key == "height")
        return QString::number(e.height());
    if (key == "back")
        return QString::number(e.GetBackColor(), 16);
    if (key == "frame")
        return QString::number(e.FrameColor, 16);
    if (key == "frameWidth")
        return QString::number(e.FrameWidth);
    return std::nullopt;
}

inline QString FlagText(bool on)
{
    return on ? "1" : "0";
}

template <class K> using TPropertyReaders = std::map<QString, std::function<QString(K&)>>;

// Readers of the caption and font properties that every kind with a unit
// has; a test adds those of its kind.
template <class K> TPropertyReaders<K> CaptionReaders()
{
    return {
        {"showName",
         [](K& e) {
             return FlagText(e.ShowName());
         }},
        {"showSource",
         [](K& e) {
             return FlagText(e.ShowSource());
         }},
        {"unit",
         [](K& e) {
             return e.UnitText();
         }},
        {"showUnit",
         [](K& e) {
             return FlagText(e.ShowUnit());
         }},
        {"fontFace",
         [](K& e) {
             return QString::fromStdString(e.Font().Name);
         }},
        {"fontSize",
         [](K& e) {
             return QString::number(e.Font().Size);
         }},
    };
}

// The columns of a panel-editing table: the row (1-based, as listed), the
// control worked, what is typed, the property read back and its expected text.
inline void AddPanelEditColumns()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
}

// Shows the instrument's listing, works `control` of row `row` (1-based) and
// reads `property` back: a property of the base, else one of `own`. A text
// in angle brackets when the row could not be worked or the property is
// unknown, so that the comparison fails with it.
template <class K>
QString PanelEdit(K& instrument, int row, const QString& control, const QString& typed,
                  const QString& property, const std::map<QString, std::function<QString(K&)>>& own)
{
    TEEListing* listing = instrument.GetListing();
    if (!listing || row < 1 || size_t(row) > listing->Rows.size())
        return "<no such row>";
    TPropertyEditor::ShowListing(listing, &instrument);
    TEEEintrag* entry = listing->Rows[size_t(row - 1)];
    if (!entry->isVisible() || !DriveRow(entry, control, typed))
        return "<row not worked>";
    if (const auto base = BaseProperty(instrument, property))
        return *base;
    const auto read = own.find(property);
    return read == own.end() ? QString("<unknown property>") : read->second(instrument);
}

// PanelEdit with the current row of a table made by AddPanelEditColumns.
template <class K> QString PanelEditRow(K& instrument, const TPropertyReaders<K>& own)
{
    QFETCH(int, row);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, property);
    return PanelEdit(instrument, row, control, typed, property, own);
}
