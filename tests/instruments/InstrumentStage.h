#pragma once

// What the instrument tests stand on: the channel table with the
// instruments' hooks, a current sheet, a port that keeps what it is given,
// and a property panel at the right of a window as the main window has it.

#include "instruments/uPXControls.h"
#include "ports/uPorts.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"

#include <QStringList>
#include <QWidget>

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
