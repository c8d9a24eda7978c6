#pragma once

// The UDP port: frames travel as datagrams to and from one remote endpoint.
// Every sent frame is one datagram; a received datagram may carry any number
// of frames, but a frame never spans two datagrams.

#include "uComPort.h"
#include "uPorts.h"
#include "uUDPBlockSocket.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

class TUDPPort;

// The receive thread of a UDP port. Created by Connect without running;
// Start runs it; Stop asks it to end and waits.
class TUDPThread : public TReceiveThread
{
public:
    // The destination is fixed for the connection: sends from any thread
    // read it without touching the port's editable fields.
    // With `reconnect`, a failed send makes the port wait for its device
    // until a datagram arrives or a send goes out again.
    TUDPThread(TUDPPort& port, TUDPBlockSocket& socket, const TPortDelivery& delivery,
               std::string remoteAddress, std::string remotePort, bool reconnect = false);
    ~TUDPThread() override;

    // Any thread: the frame as one datagram, never overlapping a receive or
    // another send. True when the whole datagram went out.
    bool Send(std::string_view frame);
    // Any thread.
    bool Waiting() const { return WaitingFlag.load(std::memory_order_acquire); }

private:
    void Execute() override;

    TUDPBlockSocket& Socket;
    const std::string RemoteAddress;
    const std::string RemotePort;
    const bool Reconnect;
    std::atomic<bool> WaitingFlag{false};
};

class TUDPPort : public TPXPort
{
public:
    TUDPPort();
    ~TUDPPort() override;

    void Connect() override;
    void Disconnect() override;
    void Start() override;
    // A send failed with the reconnect setting on, and nothing has come from
    // the device or gone out to it since. User-interface thread.
    bool WaitingForDevice() const override;
    bool Send(std::string_view frame) override;
    // "UDP 127.0.0.2 /15005"
    std::string Describe() const override;

    // Kept as typed and handed to the socket unchanged; edited while
    // disconnected. The defaults pair with plexato-sim on one machine: it
    // listens on 127.0.0.2:15005 and sends to 127.0.0.1:15005.
    std::string LocalAddress = "127.0.0.1";
    std::string LocalPort = "15005";
    std::string RemoteAddress = "127.0.0.2";
    std::string RemotePort = "15005";

    // The socket of the current connection; null while disconnected.
    const TUDPBlockSocket* Socket() const { return SocketObject.get(); }

    static void SetBoxHooks(TPortBoxHooks hooks);
    // Registers "PXUDPPORT"; each block read creates a port in the port list.
    static TFLSetOf<TUDPPort>& RegisterFileSet(TFileLoad& registry);
    static TFLSetOf<TUDPPort>* FileSet();

private:
    std::unique_ptr<TUDPBlockSocket> SocketObject;
    std::unique_ptr<TUDPThread> Thread;
};
