#pragma once

// The channel table: 1000 channels indexed by channel number, the decoding of
// received frames into channel values with the notification of the
// instruments that listen, the single send path, and the connection state of
// the whole system with its refresh tick and connection loop.
//
// The table never includes a widget header, nor anything of the ports. What
// the user interface must show or do (connection mark, status text, alive
// mark, the interface page, the terminal and console views, the instruments'
// refresh and connection notifications) goes out through TTerminalHooks,
// which the main window installs at start-up. The ports are reached through
// TPortLink, which the ports layer implements over its port list and
// installs the same way.

#include "uFrame.h"
#include "uLists.h"

#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

using TColor = std::uint32_t; // 0x00BBGGRR

class TTerminal;

// Where a received frame came from, as far as the table cares: the input
// filter that decides which channels it may write. Every port is one; the
// receive simulation hands frames over without any.
class TFrameSource
{
public:
    virtual ~TFrameSource() = default;
    virtual TChannelFilter Filter() const = 0;

    // Frames from this source that the table rejected (malformed, or blocked
    // by the filter). Counted by the decoding thread under the table lock;
    // read by the channel list on the user-interface thread.
    uint64_t RejectedFrames() const { return Rejected.load(std::memory_order_relaxed); }

private:
    friend class TTerminal;
    mutable std::atomic<uint64_t> Rejected{0};
};

// The list of ports as the table drives it through a connection. The ports
// layer implements it over its port list; a table without one behaves as
// with an empty list: it connects at once and sends nowhere.
class TPortLink
{
public:
    virtual ~TPortLink() = default;
    // Tries every port, even after a failure, and closes them all again
    // unless every one opened. True when all opened (true with none).
    virtual bool ConnectAll() = 0;
    // Starts the receive threads.
    virtual void StartAll() = 0;
    // Closes every port and joins its receive thread.
    virtual void DisconnectAll() = 0;
    // Any thread; the caller holds the table lock. Broadcast channels go to
    // every port, others to the ports whose filter admits them. True when at
    // least one port admitted the frame and every one of them sent it.
    virtual bool SendToAll(int channel, std::string_view frame) = 0;
    // The ports' marks from an earlier attempt go once all are up.
    virtual void HideStatusMarks() = 0;
    // Polled by the connection loop; true ends the connection.
    virtual bool AnyFailed() = 0;
    // Polled by the connection loop before AnyFailed: the ports show state
    // changes their receive threads made (waiting for a device).
    virtual void PollStates() {}
};

// What the channel table calls on an instrument. The instrument base
// implements it. Both calls run on the thread that decodes the frame (a
// receive thread, or the user-interface thread for the receive simulation)
// with the table lock held, so they never overlap one another; they must only
// store values and mark the instrument changed, never paint.
class TReceiver
{
public:
    TReceiver() = default;
    TReceiver(const TReceiver&) = delete;
    TReceiver& operator=(const TReceiver&) = delete;
    // Leaves every list of the table it was added to. A derived class that can
    // be destroyed while connected must call Unsubscribe() first thing in its
    // own destructor: by the time this base destructor runs, the derived part
    // is gone and a receive thread must not reach it any more.
    virtual ~TReceiver();

    // A number was stored on `channel`.
    virtual void Calculate(int channel) = 0;
    // A text was stored on `channel`.
    virtual void DeliverText(int channel) = 0;

    void Unsubscribe();

private:
    friend class TTerminal;
    TTerminal* Table = nullptr; // the table whose lists may name this receiver
};

// The table lock: recursive, because a receiver may send from inside its
// notification on the same thread. Every received frame takes it, so it is
// kept cheap: one atomic exchange to take it and a plain release store to
// give it back. A thread that finds it taken spins briefly and then yields;
// holders keep it only for one frame's decoding and notification.
class TTableLock
{
public:
    void lock()
    {
        const void* me = &ThreadTag;
        // Only this thread ever stores its own tag here, so a stale value read
        // by another thread can never equal that thread's tag.
        if (Owner.load(std::memory_order_relaxed) == me) {
            ++Depth;
            return;
        }
        if (Held.exchange(true, std::memory_order_acquire))
            WaitAndTake();
        Owner.store(me, std::memory_order_relaxed);
        Depth = 1;
    }
    void unlock()
    {
        if (--Depth > 0)
            return;
        Owner.store(nullptr, std::memory_order_relaxed);
        Held.store(false, std::memory_order_release);
    }

private:
    void WaitAndTake();
    // Its address tells the threads apart more cheaply than a thread id query.
    static constinit inline thread_local const char ThreadTag = 0;

    std::atomic<bool> Held{false};
    std::atomic<const void*> Owner{nullptr}; // the owner's ThreadTag
    int Depth = 0;                           // only touched by the owner
};

// One cache line holds what a received number touches (value and trigger
// list), so a frame costs one line of the table however scattered the
// channels are.
struct alignas(64) TKanal
{
    // Last number received on the channel. Written by receive threads under
    // the table lock; read by formulas and by the user-interface thread.
    std::atomic<double> Value{0.0};
    // Notified on every new value, in list order; no repeats.
    TPtrList<TReceiver> Triggerlist;
    bool HasReceivers = false;
    // Frames stored on the channel so far (numbers and texts), modulo 2^32;
    // readers take differences. Only the lock holder writes it, so a plain
    // load and store count it, with no locked instruction on the decoding
    // path. It fills the rest of the first cache line; the channel list
    // reads it.
    std::atomic<uint32_t> Frames{0};
    // Last string received; guarded by the table lock (TTerminal::ChannelText
    // gives a copy to other threads).
    std::string Text;
    // Sending on this channel without listening to it; read by the channel list.
    TPtrList<TReceiver> Senderlist;
};

enum class TConnectionState
{
    Connecting,
    Connected,
    Disconnected
};

// "Verbinden..." / "Connecting...", "Verbunden" / "Connected",
// "Getrennt" / "Disconnected".
const char* ConnectionStateText(TConnectionState state, bool english);

inline constexpr TColor ConnectingMarkColor = 0x0000FFFF;   // RGB FFFF00, yellow
inline constexpr TColor ConnectedMarkColor = 0x0000FF00;    // RGB 00FF00, lime
inline constexpr TColor DisconnectedMarkColor = 0x00C0C0C0; // RGB C0C0C0, silver
inline constexpr TColor AliveDarkColor = 0x00000000;
inline constexpr TColor AliveLightColor = 0x00FFFFFF;
// Index of the interface page in the main window's page bar.
inline constexpr int InterfacePageIndex = 4;

inline constexpr int RefreshIntervalMs = 400;
inline constexpr int ConnectionLoopIntervalMs = 10;

// Every hook is optional. All run on the user-interface thread except
// ConsoleText, which runs on the decoding thread under the table lock.
struct TTerminalHooks
{
    std::function<void(TColor)> ConnectionMark;
    std::function<void(TConnectionState)> StatusText;
    std::function<void(bool visible, TColor color)> AliveMark;
    std::function<void(int pageIndex)> ShowPage;
    // Lets the user interface show what was just set before a slow step.
    std::function<void()> ProcessEvents;
    // The instruments' formula-state display goes off when connecting.
    std::function<void()> HideFormulaStates;
    // Terminal and console marks; the console opens (true) or closes (false)
    // its recording file.
    std::function<void(bool connected)> UpdateTerminalMarks;
    // Connection-start / connection-end notification of the instruments.
    std::function<void()> InstrumentsStarted;
    std::function<void()> InstrumentsStopped;
    // Repaints every displaying instrument whose changed flag is set.
    std::function<void()> RefreshInstruments;
    // Connection loop services: move buffered terminal data, console texts.
    // Each does nothing while its window is inactive.
    std::function<void()> ServiceTerminal;
    std::function<void()> ServiceConsole;
    // Channel 0: the text from the type letter on; answers whether the
    // console took it (active or recording).
    std::function<bool(std::string_view text)> ConsoleText;
};

class TTerminal
{
public:
    TTerminal();
    ~TTerminal();
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    // Channels 0 .. ChannelCount - 1. Any other number yields a spare channel
    // that belongs to no channel number, so a stray index can never reach
    // outside the table.
    TKanal& Kanal(int channel) { return InRange(channel) ? Channels[Index(channel)] : Spare; }
    const TKanal& Kanal(int channel) const
    {
        return InRange(channel) ? Channels[Index(channel)] : Spare;
    }
    // Copy of a channel's text, taken under the table lock (any thread).
    std::string ChannelText(int channel);

    // Install while disconnected.
    void SetHooks(TTerminalHooks hooks);
    // The ports this table connects, starts, watches, sends to and closes;
    // null for none. User-interface thread; refused (false) while connected,
    // because the ports that are up must be closed by the link that opened
    // them.
    bool SetPortLink(std::unique_ptr<TPortLink> link);

    // Validates the frame (with the input filter of `source`, none when null),
    // stores its value and, when isActive, notifies the channel's receivers in
    // list order. Handled: at least one receiver was notified, or the console
    // took a channel 0 text. Any thread; never throws.
    bool DecodeFrame(std::string_view frame, const TFrameSource* source, bool isActive);

    // Sends to every port whose output filter admits the channel; false when
    // disconnected, while the ports are being closed, or when no port took
    // it. SendFrameNoLock is for senders that already hold the table lock (a
    // receiver forwarding from Calculate); called without it, a disconnect
    // could close a port under the send.
    bool SendFrame(int channel, std::string_view frame);
    bool SendFrameNoLock(int channel, std::string_view frame);

    // Brings every port up; on success starts the receive threads, the
    // refresh tick and the connection loop, then returns (the loop runs on
    // this thread's event loop until Disconnect).
    void Connect();
    void Disconnect();
    bool IsConnected() const { return Connected.load(); }

    // Binding of the instruments (user-interface thread).
    void AddReceiver(int channel, TReceiver* receiver);
    void AddSender(int channel, TReceiver* receiver);
    void ClearReceivers();
    void ClearSenders();
    // Removes a receiver from every trigger and sender list; it is never
    // notified again. Safe while connected (waits for a running decode).
    void RemoveReceiver(TReceiver* receiver);
    // Value 0.0, HasReceivers false, Triggerlist emptied; Text and Senderlist
    // stay.
    void ResetChannels();

    // One pass of the 400 ms refresh: repaint changed instruments, toggle the
    // alive mark. Also called after each receive simulation.
    void RefreshTick();
    // One pass of the 10 ms connection loop.
    void ConnectionLoopStep();

    bool RefreshTimerActive() const { return RefreshTimer.isActive(); }
    bool ConnectionLoopActive() const { return LoopTimer.isActive(); }

private:
    static bool InRange(int channel) { return channel >= 0 && channel < ChannelCount; }
    static size_t Index(int channel) { return static_cast<size_t>(channel); }
    void Adopt(TReceiver* receiver);
    void StopInstruments();
    // Shuts the send gate; user-interface thread.
    void CloseSends();
    void ShowDisconnected();
    bool Notify(TKanal& kanal, int channel, bool text);

    TTableLock TableLock;
    std::array<TKanal, ChannelCount> Channels;
    TKanal Spare;
    // Every receiver whose Table points here, so the table can let go of them.
    TPtrList<TReceiver> Adopted;
    TTerminalHooks Hooks;
    // Never null: without an installed link, a link to no port at all.
    std::unique_ptr<TPortLink> Ports;
    std::atomic<bool> Connected{false};
    // Sends reach the ports only while this is open. Disconnect closes it
    // under the table lock before the first port closes; every send checks
    // it under the same lock, so none is inside the ports once they close.
    std::atomic<bool> SendsOpen{false};
    bool Alive = false;
    QTimer RefreshTimer;
    QTimer LoopTimer;
};
