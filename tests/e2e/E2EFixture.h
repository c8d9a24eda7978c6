#pragma once

// The world as the ports see it: a pseudo-terminal pair whose device side the
// test holds, a UDP peer on 127.0.0.1, and recorders for what the receive
// threads hand out. Every wait is bounded in count and in time.

#include "ports/uComPort.h"
#include "ports/uUDPBlockSocket.h"
#include "protocol/uTerminal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace E2E {

using Clock = std::chrono::steady_clock;

// Polls `done` for at most two seconds, letting the connection loop run.
template <class P> bool WaitUntil(P done, int seconds = 2)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (int i = 0; i < 1000 * seconds && Clock::now() < deadline; ++i) {
        if (done())
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The device end of a serial line.
struct TDevice
{
    int Master = -1;
    std::string Path;
    TDevice()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&Master, &slave, name, nullptr, nullptr) == 0) {
            Path = name;
            ::close(slave);
            ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
            // A child process (plexato-cli) must not keep the device alive.
            ::fcntl(Master, F_SETFD, FD_CLOEXEC);
        }
    }
    ~TDevice() { Close(); }
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;
    void Close()
    {
        if (Master >= 0)
            ::close(Master);
        Master = -1;
    }
    bool Write(const QByteArray& data) const
    {
        return ::write(Master, data.constData(), size_t(data.size())) == data.size();
    }
    // Appends what has arrived, at most `limit` bytes; answers whether
    // anything did.
    bool ReadSome(QByteArray& into, size_t limit = 4096) const
    {
        char buf[4096];
        const ssize_t n = ::read(Master, buf, std::min(limit, sizeof buf));
        if (n > 0)
            into.append(buf, qsizetype(n));
        return n > 0;
    }
    // Collects at most two seconds until `expected` bytes are there.
    QByteArray Read(int expected) const
    {
        QByteArray got;
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        for (int i = 0; i < 2000 && got.size() < expected && Clock::now() < deadline; ++i)
            if (!ReadSome(got))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return got;
    }
};

// A UDP socket on 127.0.0.1 at a port the system picked.
struct TPeer
{
    TUDPBlockSocket Socket;
    std::string Port;
    TPeer()
    {
        if (Socket.Bind("127.0.0.1", "0"))
            Port = std::to_string(Socket.LocalPort());
    }
    // The next datagram within a second, or "(none)".
    QByteArray Next()
    {
        std::string d;
        for (int i = 0; i < 100; ++i)
            if (Socket.RecvPacket(d, 10))
                return QByteArray::fromStdString(d);
        return "(none)";
    }
};

// What the receive threads hand out: frames ("/" in front of silent ones),
// raw characters and the terminal's frame list.
struct TRecorder : TFrameObserver, TTermFeed
{
    void FrameDecoded(const TPXPort&, std::string_view frame, bool isActive, bool) override
    {
        std::lock_guard g(Lock);
        Frames << (isActive ? "" : "/") +
                      QString::fromLatin1(frame.data(), qsizetype(frame.size()));
    }
    void PushByte(char c) override
    {
        std::lock_guard g(Lock);
        Raw += c;
    }
    void AddFrame(std::string_view quoted, bool handled) override
    {
        std::lock_guard g(Lock);
        Listed << QString::fromLatin1(quoted.data(), qsizetype(quoted.size())) +
                      (handled ? " x" : "");
    }
    QStringList FramesCopy()
    {
        std::lock_guard g(Lock);
        return Frames;
    }
    qsizetype RawSize()
    {
        std::lock_guard g(Lock);
        return Raw.size();
    }
    QByteArray RawCopy()
    {
        std::lock_guard g(Lock);
        return Raw;
    }

    std::mutex Lock;
    QStringList Frames;
    QByteArray Raw;
    QStringList Listed;
};

// Forwards every number of its input channel to another channel from inside
// the notification, as the in/out instrument does: a send from the receive
// thread with the table lock held.
struct TForwarder : TReceiver
{
    TForwarder(TTerminal& table, int to) : Table(table), To(to) {}
    ~TForwarder() override { Unsubscribe(); }
    void Calculate(int channel) override
    {
        Table.SendFrameNoLock(To, ComposeNumberFrame(To, Table.Kanal(channel).Value.load() * 2));
    }
    void DeliverText(int) override {}
    TTerminal& Table;
    int To;
};

} // namespace E2E
