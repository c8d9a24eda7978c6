/*
 * Keeps one process-wide port list, its hooks and flags in a static state built on first use. Each
 * class-level operation walks that list in order and calls the ports' virtual Connect, Disconnect,
 * Start, Send, Failed or WaitingForDevice. The link object forwards the channel table's calls to
 * these statics, so the table drives every port without knowing them. Marks change only through
 * SetMark, which notifies the port's observer.
 */
#include "uPorts.h"

#include <algorithm>

namespace {

struct TPortClassState
{
    TPXPort::TPortVector List;
    TPortListHooks Hooks;
    // Result of the last ConnectAll; DisconnectAll leaves it unchanged.
    bool AllConnected = false;
    bool TestRunning = false;
    const bool* Reconnect = nullptr;
};

TPortClassState& State()
{
    static TPortClassState state;
    return state;
}

// The channel table's view of the class-level port list.
class TPortListLink final : public TPortLink
{
public:
    bool ConnectAll() override { return TPXPort::ConnectAll(); }
    void StartAll() override { TPXPort::StartAll(); }
    void DisconnectAll() override { TPXPort::DisconnectAll(); }
    bool SendToAll(int channel, std::string_view frame) override
    {
        return TPXPort::SendToAll(channel, frame);
    }
    void HideStatusMarks() override { TPXPort::HideStatusMarks(); }
    bool AnyFailed() override { return TPXPort::AnyFailed(); }
    void PollStates() override { TPXPort::PollStates(); }
};

} // namespace

bool LinkPortsTo(TTerminal& table)
{
    return table.SetPortLink(std::make_unique<TPortListLink>());
}

void TPXPort::Connect()
{
    // Runs after the derived class has set Connected. During a connection test, ProcessEvents lets
    // the interface paint this mark before the next port connects.
    ShowStatus(*this, Connected);
    if (State().TestRunning && State().Hooks.ProcessEvents)
        State().Hooks.ProcessEvents();
}

void TPXPort::SetMark(TPortMark mark)
{
    StatusMark = mark;
    if (StatusObserver)
        StatusObserver(*this);
}

const TPXPort::TPortVector& TPXPort::PortList()
{
    return State().List;
}

TPXPort& TPXPort::AddPort(std::unique_ptr<TPXPort> port)
{
    State().List.push_back(std::move(port));
    return *State().List.back();
}

bool TPXPort::DeletePort(TPXPort* port)
{
    TPortVector& list = State().List;
    const auto it =
        std::find_if(list.begin(), list.end(), [port](const auto& p) { return p.get() == port; });
    if (it == list.end())
        return false;
    // Out of the list first, then destroyed: the port's destructor may still
    // look at the list (for example to re-number the boxes).
    std::unique_ptr<TPXPort> doomed = std::move(*it);
    list.erase(it);
    doomed.reset();
    return true;
}

void TPXPort::SetHooks(TPortListHooks hooks)
{
    State().Hooks = std::move(hooks);
}

bool TPXPort::ConnectAll()
{
    bool all = true;
    for (const auto& port : State().List) {
        port->Connect();
        // Connect runs before the && is tested, so every port is tried. With three ports where the
        // second fails, all becomes false, the third still connects, and then all three are
        // closed.
        all = all && port->Connected;
    }
    State().AllConnected = all;
    if (!all)
        DisconnectAll();
    return all;
}

void TPXPort::DisconnectAll()
{
    for (const auto& port : State().List)
        port->Disconnect();
}

void TPXPort::StartAll()
{
    for (const auto& port : State().List)
        port->Start();
}

bool TPXPort::AnyFailed()
{
    // The first failed port keeps its mark after the connection ends, so the
    // user (and plexato-cli run) can tell which one it was.
    for (const auto& port : State().List)
        if (port->Failed()) {
            port->SetMark(TPortMark::Failed);
            return true;
        }
    return false;
}

void TPXPort::PollStates()
{
    for (const auto& port : State().List) {
        const bool waiting = port->WaitingForDevice();
        // SetMark is called only when the state flips, so the observer is not notified on every
        // poll.
        if (waiting && port->StatusMark != TPortMark::Waiting)
            port->SetMark(TPortMark::Waiting);
        else if (!waiting && port->StatusMark == TPortMark::Waiting)
            port->SetMark(TPortMark::Hidden);
    }
}

bool TPXPort::SendToAll(int channel, std::string_view frame)
{
    bool admitted = false;
    bool allSent = true;
    for (const auto& port : State().List) {
        if (port->Filter().Admits(channel)) {
            admitted = true;
            // Every admitting port gets the frame, even after one failed.
            if (!port->Send(frame))
                allSent = false;
        }
    }
    // False when no port admitted the channel, even though no send failed.
    return admitted && allSent;
}

void TPXPort::SetTerminalPort(int k)
{
    // Positions count from 1. With three ports and k = 2, only the second port feeds the terminal;
    // k = 0 or any k above the count clears every port.
    int position = 1;
    for (const auto& port : State().List)
        port->IsTerminalPort = (position++ == k);
}

void TPXPort::RemoveAllPorts()
{
    TPortClassState& state = State();
    if (state.Hooks.BeforeRemoveAll)
        state.Hooks.BeforeRemoveAll();
    while (!state.List.empty()) {
        // Each port leaves the list before it is destroyed, as in DeletePort, and ports go from
        // the back.
        std::unique_ptr<TPXPort> last = std::move(state.List.back());
        state.List.pop_back();
        last.reset();
    }
    if (state.Hooks.AfterRemoveAll)
        state.Hooks.AfterRemoveAll();
}

void TPXPort::ConnectionTest(bool systemConnected)
{
    TPortClassState& state = State();
    // TestRunning also blocks a second test started from inside ProcessEvents.
    if (systemConnected || state.TestRunning)
        return;
    state.TestRunning = true;
    HideStatusMarks();
    if (state.Hooks.ProcessEvents)
        state.Hooks.ProcessEvents();
    ConnectAll();
    // ConnectAll may already have closed every port; TComPort::Disconnect returns at once when it
    // has no thread, so closing again does nothing there.
    DisconnectAll();
    state.TestRunning = false;
}

void TPXPort::HideStatusMarks()
{
    for (const auto& port : State().List)
        port->SetMark(TPortMark::Hidden);
}

void TPXPort::ShowStatus(TPXPort& port, bool ok)
{
    port.SetMark(ok ? TPortMark::Ok : TPortMark::Failed);
}

bool TPXPort::AllConnected()
{
    return State().AllConnected;
}

bool TPXPort::TestRunning()
{
    return State().TestRunning;
}

void TPXPort::SetReconnectSetting(const bool* setting)
{
    State().Reconnect = setting;
}

const bool* TPXPort::ReconnectSetting()
{
    return State().Reconnect;
}

bool TPXPort::ReconnectWanted()
{
    const bool* setting = State().Reconnect;
    return setting && *setting;
}
