#include "uComPort.h"

#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <cctype>
#include <chrono>
#include <filesystem>

namespace {

TPortDelivery& Delivery()
{
    static TPortDelivery delivery;
    return delivery;
}

TPortBoxHooks& BoxHooks()
{
    static TPortBoxHooks hooks;
    return hooks;
}

TFLSetOf<TComPort>*& RegisteredSet()
{
    static TFLSetOf<TComPort>* set = nullptr;
    return set;
}

bool IsParityCode(char c)
{
    return c == 'N' || c == 'E' || c == 'O' || c == 'M' || c == 'S';
}

} // namespace

void SetPortDelivery(const TPortDelivery& delivery)
{
    Delivery() = delivery;
}

TPortDelivery PortDelivery()
{
    return Delivery();
}

// --- TReceiveThread ---

void TReceiveThread::Start()
{
    if (!Worker.joinable() && !StopRequested())
        Worker = std::thread([this] { Execute(); });
}

void TReceiveThread::RequestStop()
{
    Terminated.store(true, std::memory_order_release);
}

void TReceiveThread::Stop()
{
    RequestStop();
    if (Worker.joinable())
        Worker.join();
}

void TReceiveThread::Pause(int ms) const
{
    for (int i = 0; i < ms && !StopRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TReceiveThread::DeliverFrame(std::string_view frame, bool isActive)
{
    const bool handled =
        Delivery.Table ? Delivery.Table->DecodeFrame(frame, &Port, isActive) : false;
    if (Delivery.Term && Port.IsTerminalPort.load(std::memory_order_relaxed)) {
        Quoted.assign(1, '\'');
        Quoted += frame;
        Quoted += '\'';
        Delivery.Term->AddFrame(Quoted, handled);
    }
    if (Delivery.Observer)
        Delivery.Observer->FrameDecoded(Port, frame, isActive, handled);
}

// --- TComThread ---

TComThread::TComThread(TComPort& port, TBlockSerial& serial, const TPortDelivery& delivery,
                       TComReopen reopen)
    : TReceiveThread(port, delivery), Serial(serial), Reopen(std::move(reopen))
{
}

TComThread::~TComThread()
{
    Stop();
}

bool TComThread::ReadChar(char& c)
{
    while (!StopRequested()) {
        // A failed write lost the device as surely as a failed read.
        if (DeviceLost.load(std::memory_order_acquire))
            return false;
        uint8_t byte = 0;
        bool ok = false;
        int error = TBlockSerial::ErrOk;
        const bool read = Handshake.Read([&] {
            ok = Serial.RecvByte(byte, 10);
            // Taken while the device is held: a send may reset it afterwards.
            error = Serial.LastError();
        });
        if (!read)
            continue;
        if (ok) {
            if (Delivery.Term && Port.IsTerminalPort.load(std::memory_order_relaxed))
                Delivery.Term->PushByte(static_cast<char>(byte));
            c = static_cast<char>(byte);
            return true;
        }
        // A read that a sender woke is no failure: the frame in progress goes
        // on after the send.
        if (error == TBlockSerial::ErrTimeout || error == TBlockSerial::ErrWoken)
            continue;
        if (Reopen.Enabled && error == TBlockSerial::ErrIO) {
            DeviceLost.store(true, std::memory_order_release);
            return false;
        }
        // A dead device fails every read at once; without this pause the
        // thread would spin a core until the connection loop notices.
        Pause(10);
        return false;
    }
    return false;
}

void TComThread::Execute()
{
    TFrameAssembler assembler(
        [this](std::string_view frame, bool isActive) { DeliverFrame(frame, isActive); });
    // A line that fails or a reader that stops cuts off a frame in progress:
    // what arrived of it is no value (the terminal still shows its bytes), so
    // it is dropped, never closed and decoded. "#1F199071;" cut after "#1F19"
    // must not deliver 19.
    char c = 0;
    while (!StopRequested()) {
        if (ReadChar(c)) {
            assembler.Feed(c);
            continue;
        }
        assembler.Reset();
        if (Reopen.Enabled && DeviceLost.load(std::memory_order_acquire))
            WaitForDevice();
    }
}

std::string TComThread::ReturnedDevice() const
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // exists() follows links, so a link is resolved anew on every look.
    if (!Reopen.ByIdLink.empty() && fs::exists(Reopen.ByIdLink, ec))
        return Reopen.ByIdLink;
    if (fs::exists(Reopen.Device, ec))
        return Reopen.Device;
    return {};
}

void TComThread::WaitForDevice()
{
    WaitingFlag.store(true, std::memory_order_release);
    // Closing wakes a send that waits for room on the dead line; sends fail
    // from now on without touching the device.
    Serial.Close();
    while (!StopRequested()) {
        Pause(ReopenPollMs);
        if (StopRequested())
            return;
        const std::string path = ReturnedDevice();
        if (path.empty())
            continue;
        bool reopened = false;
        // Held like a read, so no send reaches the line between its opening
        // and its configuration.
        Handshake.Read([&] {
            reopened =
                Serial.Open(path) && Serial.Config(Reopen.BaudRate, Reopen.DataBits, Reopen.Parity,
                                                   Reopen.StopBits, false, false);
            if (!reopened)
                Serial.Close();
        });
        if (reopened) {
            DeviceLost.store(false, std::memory_order_release);
            WaitingFlag.store(false, std::memory_order_release);
            return;
        }
    }
}

bool TComThread::Send(std::string_view frame)
{
    if (StopRequested() || Waiting())
        return false;
    bool ok = false;
    int error = TBlockSerial::ErrOk;
    // One write of the whole frame puts the same bytes on the line as one
    // write per byte, without a system call for each. Write answers true
    // only when every byte went out.
    Handshake.Send([&] { Serial.WakeReader(); },
                   [&] {
                       ok = Serial.Write(frame);
                       error = Serial.LastError();
                   });
    // A line that is only slow (flow control held it past the time-out) is
    // no lost device; neither is a line that is already closed.
    if (!ok && Reopen.Enabled && error != TBlockSerial::ErrTimeout &&
        error != TBlockSerial::ErrNotOpen) {
        DeviceLost.store(true, std::memory_order_release);
        Serial.WakeReader();
    }
    return ok;
}

// --- TComPort ---

TComPort::TComPort()
{
    if (BoxHooks().Create)
        BoxHooks().Create(*this);
}

TComPort::~TComPort()
{
    if (BoxHooks().Destroy)
        BoxHooks().Destroy(*this);
    TComPort::Disconnect();
}

void TComPort::Connect()
{
    if (Connected)
        return;
    // What a failed attempt left behind goes first.
    Disconnect();
    SerialLine = std::make_unique<TBlockSerial>();
    Reconnect = ReconnectWanted();
    TComReopen reopen;
    if (Reconnect) {
        reopen.Enabled = true;
        reopen.Device = TBlockSerial::DeviceName(PortName);
        reopen.ByIdLink = TBlockSerial::ByIdNameOf(reopen.Device, ByIdRoot);
        reopen.BaudRate = BaudRate;
        reopen.DataBits = DataBits;
        reopen.Parity = Parity;
        reopen.StopBits = StopBits;
    }
    Thread = std::make_unique<TComThread>(*this, *SerialLine, PortDelivery(), std::move(reopen));
    if (SerialLine->Open(PortName))
        SerialLine->Config(BaudRate, DataBits, Parity, StopBits, false, false);
    // Lets the line settle before the first frame goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Connected = SerialLine->LastError() == TBlockSerial::ErrOk;
    TPXPort::Connect();
}

void TComPort::Start()
{
    if (Thread)
        Thread->Start();
}

bool TComPort::Failed()
{
    // With reconnect on, the thread takes over a lost device and waits.
    return SerialLine && !Reconnect && SerialLine->LastError() == TBlockSerial::ErrIO;
}

bool TComPort::WaitingForDevice() const
{
    return Thread && Thread->Waiting();
}

bool TComPort::Send(std::string_view frame)
{
    return Connected && Thread && Thread->Send(frame);
}

void TComPort::Disconnect()
{
    if (!Thread)
        return;
    Connected = false;
    // Ask first, then close: the close wakes a waiting read and the thread
    // sees the request at once.
    Thread->RequestStop();
    SerialLine->Close();
    Thread->Stop();
    Thread.reset();
    SerialLine.reset();
    Reconnect = false;
    // A wait for the device ends with the connection.
    if (Mark() == TPortMark::Waiting)
        SetMark(TPortMark::Hidden);
}

std::string TComPort::Describe() const
{
    return PortName + " | " + std::to_string(BaudRate);
}

void TComPort::SetBoxHooks(TPortBoxHooks hooks)
{
    BoxHooks() = std::move(hooks);
}

TFLSetOf<TComPort>* TComPort::FileSet()
{
    return RegisteredSet();
}

TFLSetOf<TComPort>& TComPort::RegisterFileSet(TFileLoad& registry)
{
    auto& set = registry.CreateSet<TComPort>("PXCOMPORT", [] {
        return static_cast<TComPort*>(&TPXPort::AddPort(std::make_unique<TComPort>()));
    });
    set.String("port", &TComPort::PortName);
    set.Integer("baudrate", &TComPort::BaudRate);
    set.Integer("databit", &TComPort::DataBits);
    set.String(
        "parity", [](TComPort& p) { return std::string(1, p.Parity); },
        [](TComPort& p, const std::string& v) {
            // A letter the line cannot be set to is ignored like any value
            // out of range.
            const char c =
                v.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
            if (IsParityCode(c))
                p.Parity = c;
        });
    set.Integer("stopbit", &TComPort::StopBits);
    set.Bool("filterActive", &TComPort::filterActive);
    set.IntXY("filterBounds", &TComPort::FilterLow, &TComPort::FilterHigh);
    RegisteredSet() = &set;
    return set;
}
