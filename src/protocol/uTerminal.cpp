#include "uTerminal.h"

#include <thread>

namespace {

// The table's ports until a link is installed: none. Connecting succeeds at
// once and nothing is ever sent, as with an empty port list.
class TNoPorts final : public TPortLink
{
public:
    bool ConnectAll() override { return true; }
    void StartAll() override {}
    void DisconnectAll() override {}
    bool SendToAll(int, std::string_view) override { return false; }
    void HideStatusMarks() override {}
    bool AnyFailed() override { return false; }
};

} // namespace

void TTableLock::WaitAndTake()
{
    for (int spins = 0; Held.exchange(true, std::memory_order_acquire);) {
        while (Held.load(std::memory_order_relaxed)) {
            if (++spins > 100)
                std::this_thread::yield();
        }
    }
}

TReceiver::~TReceiver()
{
    Unsubscribe();
}

void TReceiver::Unsubscribe()
{
    if (Table)
        Table->RemoveReceiver(this);
}

const char* ConnectionStateText(TConnectionState state, bool english)
{
    switch (state) {
    case TConnectionState::Connecting:
        return english ? "Connecting..." : "Verbinden...";
    case TConnectionState::Connected:
        return english ? "Connected" : "Verbunden";
    case TConnectionState::Disconnected:
        break;
    }
    return english ? "Disconnected" : "Getrennt";
}

TTerminal::TTerminal() : Ports(std::make_unique<TNoPorts>())
{
    RefreshTimer.setInterval(RefreshIntervalMs);
    LoopTimer.setInterval(ConnectionLoopIntervalMs);
    QObject::connect(&RefreshTimer, &QTimer::timeout, &RefreshTimer, [this] { RefreshTick(); });
    QObject::connect(&LoopTimer, &QTimer::timeout, &LoopTimer, [this] { ConnectionLoopStep(); });
}

TTerminal::~TTerminal()
{
    // The receive threads decode into this table: they stop before it goes.
    // The user interface may be gone already, so no hook is called here.
    if (IsConnected()) {
        LoopTimer.stop();
        CloseSends();
        Ports->DisconnectAll();
        Connected = false;
    }
    std::lock_guard guard(TableLock);
    for (int i = 0; i < Adopted.Count(); ++i)
        Adopted[i]->Table = nullptr;
}

std::string TTerminal::ChannelText(int channel)
{
    std::lock_guard guard(TableLock);
    return Kanal(channel).Text;
}

void TTerminal::SetHooks(TTerminalHooks hooks)
{
    std::lock_guard guard(TableLock);
    Hooks = std::move(hooks);
}

bool TTerminal::SetPortLink(std::unique_ptr<TPortLink> link)
{
    if (IsConnected())
        return false;
    std::lock_guard guard(TableLock);
    Ports = link ? std::move(link) : std::make_unique<TNoPorts>();
    return true;
}

bool TTerminal::Notify(TKanal& kanal, int channel, bool text)
{
    bool handled = false;
    // A receiver may leave the list from inside its own notification; the
    // walk then stays at the same index, so the receiver that moved up is
    // still notified and the walk never runs past the end.
    for (int i = 0; i < kanal.Triggerlist.Count();) {
        TReceiver* r = kanal.Triggerlist[i];
        if (text)
            r->DeliverText(channel);
        else
            r->Calculate(channel);
        handled = true;
        if (i < kanal.Triggerlist.Count() && kanal.Triggerlist[i] == r)
            ++i;
    }
    return handled;
}

namespace {

// One more, from the one thread that holds the table lock: no read-modify-write
// instruction is needed, and readers on other threads see whole values.
template <class T> void Count(std::atomic<T>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace

bool TTerminal::DecodeFrame(std::string_view frame, const TFrameSource* source, bool isActive)
{
    std::lock_guard guard(TableLock);
    TChannelFilter filter;
    if (source)
        filter = source->Filter();
    const TFrameCheck check = CheckFrame(frame, source ? &filter : nullptr);
    switch (check.Kind) {
    case TFrameKind::Rejected:
        if (source)
            Count(source->Rejected);
        return false;
    case TFrameKind::Console:
        return Hooks.ConsoleText ? Hooks.ConsoleText(check.Value) : false;
    case TFrameKind::Number: {
        TKanal& kanal = Channels[Index(check.Channel)];
        kanal.Value.store(check.Number, std::memory_order_relaxed);
        Count(kanal.Frames);
        return isActive && Notify(kanal, check.Channel, false);
    }
    case TFrameKind::String: {
        TKanal& kanal = Channels[Index(check.Channel)];
        kanal.Text.assign(check.Value);
        Count(kanal.Frames);
        return isActive && Notify(kanal, check.Channel, true);
    }
    }
    return false;
}

bool TTerminal::SendFrame(int channel, std::string_view frame)
{
    if (!IsConnected())
        return false;
    std::lock_guard guard(TableLock);
    if (!SendsOpen.load(std::memory_order_relaxed))
        return false;
    return Ports->SendToAll(channel, frame);
}

bool TTerminal::SendFrameNoLock(int channel, std::string_view frame)
{
    // The caller holds the table lock, so the gate cannot close between this
    // check and the end of the send.
    if (!IsConnected() || !SendsOpen.load(std::memory_order_relaxed))
        return false;
    return Ports->SendToAll(channel, frame);
}

void TTerminal::CloseSends()
{
    // Taking the lock waits for a decode that is forwarding right now; after
    // it, every sender finds the gate closed.
    std::lock_guard guard(TableLock);
    SendsOpen.store(false, std::memory_order_relaxed);
}

void TTerminal::Connect()
{
    if (IsConnected())
        return;
    if (Hooks.HideFormulaStates)
        Hooks.HideFormulaStates();
    if (Hooks.ConnectionMark)
        Hooks.ConnectionMark(ConnectingMarkColor);
    if (Hooks.StatusText)
        Hooks.StatusText(TConnectionState::Connecting);
    if (Hooks.ProcessEvents)
        Hooks.ProcessEvents();

    if (!Ports->ConnectAll()) {
        // ConnectAll has closed every port again; the port marks show which
        // ones failed, on the interface page.
        if (Hooks.UpdateTerminalMarks)
            Hooks.UpdateTerminalMarks(false);
        StopInstruments();
        ShowDisconnected();
        if (Hooks.ShowPage)
            Hooks.ShowPage(InterfacePageIndex);
        return;
    }
    Connected = true;
    // Open before the receive threads start, so the first frame may forward.
    SendsOpen = true;
    Ports->HideStatusMarks();
    if (Hooks.UpdateTerminalMarks)
        Hooks.UpdateTerminalMarks(true);
    Ports->StartAll();
    RefreshTimer.start();
    if (Hooks.InstrumentsStarted)
        Hooks.InstrumentsStarted();
    if (Hooks.ConnectionMark)
        Hooks.ConnectionMark(ConnectedMarkColor);
    if (Hooks.StatusText)
        Hooks.StatusText(TConnectionState::Connected);
    if (Hooks.AliveMark)
        Hooks.AliveMark(true, Alive ? AliveLightColor : AliveDarkColor);
    LoopTimer.start();
}

void TTerminal::Disconnect()
{
    if (!IsConnected())
        return;
    LoopTimer.stop();
    // The ports close one by one while the other ports' receive threads run
    // on and may forward a value (an in/out instrument). Sends stop first, so
    // none reaches a port that is closing.
    CloseSends();
    // The ports stop their receive threads here; only then does the state
    // flip, so a receive thread never sees a half-closed system: it still
    // counts as connected, it only finds its forwards refused.
    Ports->DisconnectAll();
    Connected = false;
    StopInstruments();
    RefreshTick(); // values received last get painted
    ShowDisconnected();
    if (Hooks.UpdateTerminalMarks)
        Hooks.UpdateTerminalMarks(false);
}

void TTerminal::StopInstruments()
{
    RefreshTimer.stop();
    if (Hooks.InstrumentsStopped)
        Hooks.InstrumentsStopped();
}

void TTerminal::ShowDisconnected()
{
    if (Hooks.ConnectionMark)
        Hooks.ConnectionMark(DisconnectedMarkColor);
    if (Hooks.StatusText)
        Hooks.StatusText(TConnectionState::Disconnected);
    if (Hooks.AliveMark)
        Hooks.AliveMark(false, Alive ? AliveLightColor : AliveDarkColor);
}

void TTerminal::RefreshTick()
{
    if (Hooks.RefreshInstruments)
        Hooks.RefreshInstruments();
    Alive = !Alive;
    if (Hooks.AliveMark && IsConnected())
        Hooks.AliveMark(true, Alive ? AliveLightColor : AliveDarkColor);
}

void TTerminal::ConnectionLoopStep()
{
    if (!IsConnected()) {
        LoopTimer.stop();
        return;
    }
    if (Hooks.ServiceTerminal)
        Hooks.ServiceTerminal();
    if (Hooks.ServiceConsole)
        Hooks.ServiceConsole();
    Ports->PollStates();
    if (Ports->AnyFailed())
        Disconnect();
}

void TTerminal::Adopt(TReceiver* receiver)
{
    if (receiver->Table == this)
        return;
    if (receiver->Table)
        receiver->Table->RemoveReceiver(receiver);
    receiver->Table = this;
    Adopted.Add(receiver);
}

void TTerminal::AddReceiver(int channel, TReceiver* receiver)
{
    if (!InRange(channel) || !receiver)
        return;
    std::lock_guard guard(TableLock);
    TKanal& kanal = Channels[Index(channel)];
    if (!kanal.Triggerlist.Contains(receiver))
        kanal.Triggerlist.Add(receiver);
    kanal.HasReceivers = true;
    Adopt(receiver);
}

void TTerminal::AddSender(int channel, TReceiver* receiver)
{
    if (!InRange(channel) || !receiver)
        return;
    std::lock_guard guard(TableLock);
    TKanal& kanal = Channels[Index(channel)];
    if (!kanal.Triggerlist.Contains(receiver))
        kanal.Senderlist.Add(receiver);
    Adopt(receiver);
}

void TTerminal::ClearReceivers()
{
    std::lock_guard guard(TableLock);
    for (TKanal& kanal : Channels)
        kanal.Triggerlist.Clear();
}

void TTerminal::ClearSenders()
{
    std::lock_guard guard(TableLock);
    for (TKanal& kanal : Channels)
        kanal.Senderlist.Clear();
}

void TTerminal::RemoveReceiver(TReceiver* receiver)
{
    if (!receiver)
        return;
    std::lock_guard guard(TableLock);
    for (TKanal& kanal : Channels) {
        kanal.Triggerlist.Remove(receiver);
        kanal.Senderlist.Remove(receiver);
    }
    if (receiver->Table == this) {
        receiver->Table = nullptr;
        Adopted.Remove(receiver);
    }
}

void TTerminal::ResetChannels()
{
    std::lock_guard guard(TableLock);
    for (TKanal& kanal : Channels) {
        kanal.Value.store(0.0, std::memory_order_relaxed);
        kanal.HasReceivers = false;
        kanal.Triggerlist.Clear();
    }
}
