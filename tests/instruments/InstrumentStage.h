#pragma once

// What the instrument tests stand on: the channel table with the
// instruments' hooks, a current sheet, a port that keeps what it is given,
// and a property panel at the right of a window as the main window has it.

#include "instruments/uPXControls.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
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
