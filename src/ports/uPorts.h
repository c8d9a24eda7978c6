#pragma once

// The port base: what every communication endpoint has (connection state,
// channel filter, terminal selection, status mark) and the class-level port
// list with the operations that act on all ports at once.
//
// The port list owns the ports. A port joins it through AddPort and leaves it
// through DeletePort or RemoveAllPorts; ports are added and removed only while
// the system is disconnected, so receive threads never see the list change.
//
// The port's box on the interface page is a widget and lives in the user
// interface: it observes the port's status mark through StatusObserver.
//
// The channel table knows nothing of ports; LinkPortsTo hands it this port
// list, which it then connects, starts, watches, sends to and closes.

#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TColor = std::uint32_t; // 0x00BBGGRR

enum class TPortMark
{
    Hidden,
    Ok,     // shown green
    Failed, // shown red
    Waiting // shown yellow: connected, waiting for the device to come back
};

inline constexpr TColor PortOkColor = 0x00008000;      // RGB 008000
inline constexpr TColor PortFailedColor = 0x000000FF;  // RGB FF0000
inline constexpr TColor PortWaitingColor = 0x0000FFFF; // RGB FFFF00

// Class-level hooks the interface page installs; all optional, all on the
// user-interface thread.
struct TPortListHooks
{
    // Lets the user interface show the marks while a connection test runs.
    std::function<void()> ProcessEvents;
    // Before RemoveAllPorts destroys the ports: hide the settings pages and
    // forget the marked box.
    std::function<void()> BeforeRemoveAll;
    // After RemoveAllPorts: lay the boxes out again.
    std::function<void()> AfterRemoveAll;
};

class TPXPort : public TFrameSource
{
public:
    using TPortVector = std::vector<std::unique_ptr<TPXPort>>;

    TPXPort() = default;
    virtual ~TPXPort() = default;
    TPXPort(const TPXPort&) = delete;
    TPXPort& operator=(const TPXPort&) = delete;

    // Opens the device or socket. Derived classes do their work, set
    // Connected and then call this base, which shows the status mark.
    virtual void Connect();
    // Closes the port and stops (joins) its receive thread.
    virtual void Disconnect() = 0;
    // Starts the receive thread.
    virtual void Start() = 0;
    // The port broke down while connected (polled every 10 ms).
    virtual bool Failed() { return false; }
    // Any thread: the port lost its device and waits for it to come back
    // (only with the reconnect setting on); the connection stays up.
    virtual bool WaitingForDevice() const { return false; }
    // Writes one frame text; nothing while the port is not connected.
    // Serialised against the port's own receive thread by the port. True
    // only when the whole frame went out: false while disconnected or
    // waiting for the device, and on a write error or a short write.
    virtual bool Send(std::string_view frame) = 0;
    // One-line description for lists.
    virtual std::string Describe() const { return {}; }

    // The port's channel filter as the frame rules apply it, to the frames it
    // receives and to those sent through it.
    TChannelFilter Filter() const override { return {filterActive, FilterLow, FilterHigh}; }

    TPortMark Mark() const { return StatusMark; }
    TColor MarkColor() const
    {
        switch (StatusMark) {
        case TPortMark::Ok:
            return PortOkColor;
        case TPortMark::Waiting:
            return PortWaitingColor;
        default:
            return PortFailedColor;
        }
    }

    std::atomic<bool> Connected{false};
    // This port feeds the terminal; read by its receive thread.
    std::atomic<bool> IsTerminalPort{false};
    bool filterActive = false;
    int32_t FilterLow = 50;
    int32_t FilterHigh = 999;
    // Called whenever the status mark changes (user-interface thread).
    std::function<void(TPXPort&)> StatusObserver;

    // --- The port list (user-interface thread unless noted) ---
    static const TPortVector& PortList();
    static int PortCount() { return static_cast<int>(PortList().size()); }
    // Appends the port and answers it; the list owns it from now on.
    static TPXPort& AddPort(std::unique_ptr<TPXPort> port);
    // Destroys one port of the list; false when it is not in the list.
    static bool DeletePort(TPXPort* port);
    static void SetHooks(TPortListHooks hooks);

    // Tries every port, even after a failure; closes them all again unless
    // every one connected. True for an empty list.
    static bool ConnectAll();
    static void DisconnectAll();
    static void StartAll();
    // True when a port failed while connected; the first that did is marked
    // failed and keeps the mark until the next connect.
    static bool AnyFailed();
    // Polled by the connection loop: a port that started or stopped waiting
    // for its device shows it in its status mark.
    static void PollStates();
    // Any thread. Broadcast channels go to every port; others to the ports
    // whose filter admits them. True when at least one port admitted the
    // frame and every port that admitted it sent it.
    static bool SendToAll(int channel, std::string_view frame);
    // k: 1-based position in the list; 0 for none.
    static void SetTerminalPort(int k);
    static void RemoveAllPorts();
    // Connects and disconnects every port once so that the marks show which
    // ports work; nothing while the system is connected or a test runs.
    static void ConnectionTest(bool systemConnected);
    static void HideStatusMarks();
    static void ShowStatus(TPXPort& port, bool ok);
    static bool AllConnected();
    static bool TestRunning();
    // Where the ports read the reconnect setting when they connect: a port
    // whose device goes away then waits for it instead of ending the
    // connection. The project model points it at its general settings; null
    // (the start) reads as off. User-interface thread.
    static void SetReconnectSetting(const bool* setting);
    static const bool* ReconnectSetting();
    static bool ReconnectWanted();
    // Whether control character c is dropped from a frame whose last stored
    // character is `last`.
    static bool SkipControlChar(char c, char last) { return ::SkipControlChar(c, last); }

protected:
    void SetMark(TPortMark mark);

private:
    TPortMark StatusMark = TPortMark::Hidden;
};

// Makes `table` drive the port list: its Connect, Disconnect, connection loop
// and sends act on every port from now on. User-interface thread, while the
// table is disconnected (false, nothing changed, otherwise). Once at
// start-up, after creating the table.
bool LinkPortsTo(TTerminal& table);
