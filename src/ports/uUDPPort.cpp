#include "uUDPPort.h"

#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <chrono>

namespace {

TPortBoxHooks& BoxHooks()
{
    static TPortBoxHooks hooks;
    return hooks;
}

TFLSetOf<TUDPPort>*& RegisteredSet()
{
    static TFLSetOf<TUDPPort>* set = nullptr;
    return set;
}

} // namespace

// --- TUDPThread ---

TUDPThread::TUDPThread(TUDPPort& port, TUDPBlockSocket& socket, const TPortDelivery& delivery,
                       std::string remoteAddress, std::string remotePort, bool reconnect)
    : TReceiveThread(port, delivery), Socket(socket), RemoteAddress(std::move(remoteAddress)),
      RemotePort(std::move(remotePort)), Reconnect(reconnect)
{
}

TUDPThread::~TUDPThread()
{
    Stop();
}

void TUDPThread::Execute()
{
    const auto onFrame = [this](std::string_view frame, bool isActive) {
        DeliverFrame(frame, isActive);
    };
    // Only the terminal port pays for the character-wise raw view.
    TFrameAssembler plain(onFrame);
    TFrameAssembler withRaw(onFrame, [this](char c) { Delivery.Term->PushByte(c); });
    std::string datagram;
    while (!StopRequested()) {
        bool ok = false;
        int error = TUDPBlockSocket::ErrOk;
        if (!Handshake.Read([&] {
                ok = Socket.RecvPacket(datagram, 10);
                // Taken while the socket is held: a send sets it afterwards.
                error = Socket.LastError();
            }))
            continue;
        if (!ok) {
            // A receive that a sender woke goes straight back to the socket
            // once the send is done; only time-outs and errors pause.
            if (error != TUDPBlockSocket::ErrWoken)
                Pause(10);
            continue;
        }
        // The device is there again.
        WaitingFlag.store(false, std::memory_order_release);
        if (Delivery.Term && Port.IsTerminalPort.load(std::memory_order_relaxed))
            withRaw.FeedDatagram(datagram);
        else
            plain.FeedDatagram(datagram);
    }
}

bool TUDPThread::Send(std::string_view frame)
{
    if (StopRequested())
        return false;
    bool ok = false;
    Handshake.Send([&] { Socket.WakeReader(); },
                   [&] {
                       // A failed destination is ignored: the socket keeps the last good one.
                       Socket.SetDestination(RemoteAddress, RemotePort);
                       ok = Socket.SendString(frame);
                   });
    // Sends go on while waiting: a datagram is the only way to find out
    // whether the device is back.
    if (Reconnect)
        WaitingFlag.store(!ok, std::memory_order_release);
    return ok;
}

// --- TUDPPort ---

TUDPPort::TUDPPort()
{
    if (BoxHooks().Create)
        BoxHooks().Create(*this);
}

TUDPPort::~TUDPPort()
{
    if (BoxHooks().Destroy)
        BoxHooks().Destroy(*this);
    TUDPPort::Disconnect();
}

void TUDPPort::Connect()
{
    if (Connected)
        return;
    // What a failed attempt left behind goes first.
    Disconnect();
    SocketObject = std::make_unique<TUDPBlockSocket>();
    Thread = std::make_unique<TUDPThread>(*this, *SocketObject, PortDelivery(), RemoteAddress,
                                          RemotePort, ReconnectWanted());
    Connected = SocketObject->Bind(LocalAddress, LocalPort) &&
                SocketObject->SetDestination(RemoteAddress, RemotePort);
    TPXPort::Connect();
}

void TUDPPort::Start()
{
    if (Thread)
        Thread->Start();
}

bool TUDPPort::WaitingForDevice() const
{
    return Thread && Thread->Waiting();
}

bool TUDPPort::Send(std::string_view frame)
{
    return Connected && Thread && Thread->Send(frame);
}

void TUDPPort::Disconnect()
{
    if (!Thread)
        return;
    Connected = false;
    Thread->RequestStop();
    SocketObject->Close();
    Thread->Stop();
    Thread.reset();
    SocketObject.reset();
    if (Mark() == TPortMark::Waiting)
        SetMark(TPortMark::Hidden);
}

std::string TUDPPort::Describe() const
{
    return "UDP " + RemoteAddress + " /" + RemotePort;
}

void TUDPPort::SetBoxHooks(TPortBoxHooks hooks)
{
    BoxHooks() = std::move(hooks);
}

TFLSetOf<TUDPPort>* TUDPPort::FileSet()
{
    return RegisteredSet();
}

TFLSetOf<TUDPPort>& TUDPPort::RegisterFileSet(TFileLoad& registry)
{
    auto& set = registry.CreateSet<TUDPPort>("PXUDPPORT", [] {
        return static_cast<TUDPPort*>(&TPXPort::AddPort(std::make_unique<TUDPPort>()));
    });
    set.String("ip", &TUDPPort::LocalAddress);
    set.String("port", &TUDPPort::LocalPort);
    set.String("clientIp", &TUDPPort::RemoteAddress);
    set.String("clientPort", &TUDPPort::RemotePort);
    set.Bool("filterActive", &TUDPPort::filterActive);
    set.IntXY("filterBounds", &TUDPPort::FilterLow, &TUDPPort::FilterHigh);
    RegisteredSet() = &set;
    return set;
}
