#pragma once

// A small blocking UDP socket: bind a local address, fix a destination,
// receive one datagram with a time-out, send one datagram, close.
//
// Receiving reads in batches: once the socket is readable, up to
// RecvBatch queued datagrams are taken in one call and then handed out one
// per RecvPacket, in arrival order, before the socket is waited on again.
//
// The destination is only remembered, not connected: datagrams from any
// sender still arrive, as a device may answer from another port.
//
// Threads: one thread receives while another may send, wake the receiver or
// Close; a Close wakes a waiting receive at once and waits until it has left
// the socket. LastError may be polled from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/uio.h>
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
    // Datagrams taken from the kernel in one call at most.
    static constexpr int RecvBatch = 32;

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
    // A datagram already taken in the last batch returns at once, without
    // waiting; Close drops what the batch still holds.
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

    // Receive side only (Close and Bind reset them while holding FdLock
    // alone). Slots are RecvSlot bytes each, one more than the largest
    // datagram; the memory is left untouched until a datagram lands there.
    static constexpr size_t RecvSlot = MaxDatagram + 1;
    std::unique_ptr<char[]> Batch;
    std::vector<mmsghdr> BatchHeaders;
    std::vector<iovec> BatchVectors;
    int BatchCount = 0; // datagrams in the current batch
    int BatchNext = 0;  // the next one to hand out
};
