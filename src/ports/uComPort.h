#pragma once

// The serial-line port and its receive thread, plus what every port's
// receive thread shares: where it delivers (channel table, terminal intake,
// an optional frame observer), the hand-shake that keeps sends and device
// reads apart, and the hooks through which the interface page gives each new
// port its box.

#include "uBlockSerial.h"
#include "uPorts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class TTerminal;
class TFileLoad;
template <class T> class TFLSetOf;

// The terminal's intake. Called only by the receive thread of the terminal
// port, so at most one thread at a time.
class TTermFeed
{
public:
    virtual ~TTermFeed() = default;
    // One raw received character (and '|' after each UDP datagram).
    virtual void PushByte(char c) = 0;
    // A completed frame wrapped in single quotes, and whether it reached an
    // instrument.
    virtual void AddFrame(std::string_view quotedFrame, bool handled) = 0;
};

// Sees every completed frame of a port after the channel table decoded it
// (plexato-cli listen, tests). Receive threads; must not block.
class TFrameObserver
{
public:
    virtual ~TFrameObserver() = default;
    virtual void FrameDecoded(const TPXPort& port, std::string_view frame, bool isActive,
                              bool handled) = 0;
};

// Where receive threads deliver. A port takes a copy when it connects, so a
// change reaches the ports at their next connect.
struct TPortDelivery
{
    TTerminal* Table = nullptr; // null: frames are assembled and dropped
    TTermFeed* Term = nullptr;
    TFrameObserver* Observer = nullptr;
};

// User-interface thread, while disconnected.
void SetPortDelivery(const TPortDelivery& delivery);
TPortDelivery PortDelivery();

// The interface page gives every new port its box and takes it away first
// when the port is destroyed. User-interface thread.
struct TPortBoxHooks
{
    std::function<void(TPXPort&)> Create;
    std::function<void(TPXPort&)> Destroy;
};

// Keeps device reads and sends apart, and sends apart from each other. A
// waiting sender is served before the next read starts: the reader gives
// way instead of racing the sender for the device.
//
// A read waits on the device with a time-out while it holds it. A sender
// does not wait that out: it wakes the read (the device's WakeReader), which
// then returns at once without a byte and lets go of the device. This
// matters because a sender may be another port's receive thread forwarding a
// value under the channel table lock, which stops every port's decoding for
// as long as the send takes.
class TPortHandshake
{
public:
    // Receive thread: runs `read` with the device held, or, while a send is
    // under way, waits for it to end and answers false without reading.
    template <class F> bool Read(F&& read)
    {
        if (Sending.load(std::memory_order_acquire)) {
            std::lock_guard waitForSend(SendLock);
            return false;
        }
        std::lock_guard device(IoLock);
        read();
        return true;
    }
    // Any thread: runs `write` once no other send runs and no read holds the
    // device. `wakeReader` ends a read that waits on the device, or makes the
    // next one return at once; it is called after Sending is set, so a read
    // that starts later sees the flag or the wake-up.
    template <class W, class F> void Send(W&& wakeReader, F&& write)
    {
        std::lock_guard oneSender(SendLock);
        Sending.store(true, std::memory_order_release);
        wakeReader();
        {
            std::lock_guard device(IoLock);
            write();
        }
        Sending.store(false, std::memory_order_release);
    }

private:
    std::mutex SendLock;
    std::mutex IoLock;
    std::atomic<bool> Sending{false};
};

// What both kinds of receive thread share: the worker with its stop flag,
// the send/read handshake and the delivery of each assembled frame. A derived
// thread must call Stop() in its own destructor, while its Execute still
// exists.
class TReceiveThread
{
public:
    TReceiveThread(TPXPort& port, const TPortDelivery& delivery) : Port(port), Delivery(delivery) {}
    virtual ~TReceiveThread() = default;
    TReceiveThread(const TReceiveThread&) = delete;
    TReceiveThread& operator=(const TReceiveThread&) = delete;

    // User-interface thread.
    void Start();
    void RequestStop();
    // Asks and waits until the thread has ended.
    void Stop();
    bool StopRequested() const { return Terminated.load(std::memory_order_acquire); }

protected:
    virtual void Execute() = 0;
    // Decodes into the table, feeds the terminal when this port is its port,
    // tells the observer.
    void DeliverFrame(std::string_view frame, bool isActive);
    // Waits up to ms, ending early on a stop request.
    void Pause(int ms) const;

    TPXPort& Port;
    const TPortDelivery Delivery;
    TPortHandshake Handshake;

private:
    std::atomic<bool> Terminated{false};
    std::thread Worker;
    std::string Quoted; // receive thread only
};

class TComPort;

// How a serial thread finds its device again after losing it, fixed for the
// connection.
struct TComReopen
{
    bool Enabled = false; // off: a lost device ends the connection
    std::string Device;   // the configured name, after the COMn mapping
    // The stable link that named the device when the connection began;
    // an adapter that returns under another /dev/ttyUSBn is found by it.
    std::string ByIdLink;
    int BaudRate = 115200;
    int DataBits = 8;
    char Parity = 'N';
    int StopBits = TBlockSerial::OneStopBit;
};

// The receive thread of a serial port. Created by Connect without running;
// Start runs it; Stop asks it to end and waits.
//
// With reopening enabled, a device that fails (an input/output error on a
// read, a failed write) is closed and looked for again every ReopenPollMs;
// the thread reopens it with the same line settings as soon as it is back.
// Until then the port counts as waiting for its device and sends fail.
class TComThread : public TReceiveThread
{
public:
    static constexpr int ReopenPollMs = 100;

    TComThread(TComPort& port, TBlockSerial& serial, const TPortDelivery& delivery,
               TComReopen reopen = {});
    ~TComThread() override;

    // Any thread: writes one frame, never overlapping a read or another send.
    // True when all of it went out.
    bool Send(std::string_view frame);
    // Any thread.
    bool Waiting() const { return WaitingFlag.load(std::memory_order_acquire); }

private:
    void Execute() override;
    // The next received character; false on a read error, a lost device or a
    // stop request.
    bool ReadChar(char& c);
    // Closes the line and reopens it once the device is back; returns early
    // on a stop request.
    void WaitForDevice();
    // The path to open now, or empty while the device is absent.
    std::string ReturnedDevice() const;

    TBlockSerial& Serial;
    const TComReopen Reopen;
    std::atomic<bool> DeviceLost{false};
    std::atomic<bool> WaitingFlag{false};
};

class TComPort : public TPXPort
{
public:
    TComPort();
    ~TComPort() override;

    void Connect() override;
    void Disconnect() override;
    void Start() override;
    // The device reported an input/output error (an unplugged adapter, the
    // far side of a pseudo-terminal closed) and the reconnect setting was off
    // at connect. User-interface thread.
    bool Failed() override;
    // The device went away with the reconnect setting on and has not come
    // back yet. User-interface thread.
    bool WaitingForDevice() const override;
    bool Send(std::string_view frame) override;
    // "COM5 | 115200"
    std::string Describe() const override;

    // Line settings; edited while disconnected.
    std::string PortName = "COM5";
    char Parity = 'N'; // N, E, O, M (mark) or S (space)
    int32_t BaudRate = 115200;
    int32_t DataBits = 8;
    int32_t StopBits = TBlockSerial::OneStopBit; // library code: 0 one, 2 two
    // Where the stable names of serial adapters live (a test points it at
    // its own folder). Not stored in the project.
    std::string ByIdRoot = TBlockSerial::ByIdRoot;

    // The serial object of the current connection; null while disconnected.
    const TBlockSerial* Serial() const { return SerialLine.get(); }

    static void SetBoxHooks(TPortBoxHooks hooks);
    // Registers "PXCOMPORT"; each block read creates a port in the port list.
    static TFLSetOf<TComPort>& RegisterFileSet(TFileLoad& registry);
    // The registered set, null before RegisterFileSet.
    static TFLSetOf<TComPort>* FileSet();

private:
    std::unique_ptr<TBlockSerial> SerialLine;
    std::unique_ptr<TComThread> Thread;
    bool Reconnect = false; // the setting as it was at connect
};
