#pragma once

// A small blocking UDP socket: bind a local address, fix a destination,
// receive one datagram with a time-out, send one datagram, close.
//
// The destination is only remembered, not connected: datagrams from any
// sender still arrive, as a device may answer from another port.
//
// Threads: one thread receives while another may send, wake the receiver or
// Close; a Close wakes a waiting receive at once and waits until it has left
// the socket. LastError may be polled from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

class TUDPBlockSocket
{
public:
    // Error codes of LastError; everything else is the errno value of the
    // failed call (EADDRINUSE, EADDRNOTAVAIL, EINVAL for an unreadable
    // address or port, ...).
    static constexpr int ErrOk = 0;
    static constexpr int ErrTimeout = 9997;
    static constexpr int ErrHostNotFound = 9998;
    static constexpr int ErrNotOpen = 9999;
    // The receive was ended early by WakeReader; nothing is wrong.
    static constexpr int ErrWoken = 9996;
    static constexpr int MaxDatagram = 65535;

    TUDPBlockSocket();
    ~TUDPBlockSocket();
    TUDPBlockSocket(const TUDPBlockSocket&) = delete;
    TUDPBlockSocket& operator=(const TUDPBlockSocket&) = delete;

    // Creates the socket and binds it. An empty address or "0.0.0.0" binds
    // every interface; port "0" lets the system choose (see LocalPort).
    // Host names are resolved; a text of digits and dots must be an address.
    bool Bind(std::string_view ip, std::string_view port);
    // Where Send goes. Setting the same text again reuses the resolved
    // address, so a per-send refresh costs no name lookup.
    bool SetDestination(std::string_view ip, std::string_view port);
    // One datagram, waiting at most timeoutMs. The datagram replaces the
    // content of `datagram`; its boundaries are kept (an empty one included).
    bool RecvPacket(std::string& datagram, int timeoutMs = 10);
    // The whole of data as one datagram to the destination.
    bool SendString(std::string_view data);
    // Any thread: a RecvPacket that waits returns false at once with
    // ErrWoken; when none waits, the next one does. Each call ends one wait
    // (repeated calls before it count once).
    void WakeReader();
    void Close();

    bool IsOpen() const { return Opened.load(std::memory_order_acquire); }
    int LastError() const { return Error.load(std::memory_order_acquire); }
    // The bound port in host order, 0 when not bound.
    int LocalPort() const;

private:
    bool Fail(int code);
    void SetError(int code) { Error.store(code, std::memory_order_release); }

    mutable std::shared_mutex FdLock; // Close takes it alone
    int Fd = -1;
    std::atomic<int> Family{0};
    int WakeFd = -1;       // eventfd that Close signals to end a waiting receive
    int ReaderWakeFd = -1; // eventfd that WakeReader signals; the receiver empties it
    std::atomic<bool> Opened{false};
    std::atomic<int> Error{ErrNotOpen};

    std::mutex DestLock; // SetDestination may race with a send from another thread
    std::string DestText;
    sockaddr_storage Dest = {};
    socklen_t DestLen = 0;

    std::vector<char> Buffer; // receive side only
};
