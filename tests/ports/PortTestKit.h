#pragma once

// What the port tests share: a log of the terminal intake that a receive
// thread writes and the test reads, a bounded wait for a condition, and a
// pseudo-terminal standing in for a serial device.

#include "ports/uComPort.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

struct TFeedLog : TTermFeed
{
    std::mutex Lock;
    QByteArray Raw;
    QStringList Frames;
    void PushByte(char c) override
    {
        std::lock_guard g(Lock);
        Raw += c;
    }
    void AddFrame(std::string_view quoted, bool handled) override
    {
        std::lock_guard g(Lock);
        Frames << QString::fromLatin1(quoted.data(), qsizetype(quoted.size())) +
                      (handled ? " x" : "");
    }
    QByteArray RawCopy()
    {
        std::lock_guard g(Lock);
        return Raw;
    }
    int FrameCount()
    {
        std::lock_guard g(Lock);
        return int(Frames.size());
    }
};

// True as soon as `done` holds; false when it still does not after 2 s.
template <class P> bool WaitUntil(P done)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 2000 && Clock::now() < deadline; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A pseudo-terminal: the test holds the device side (Master), a serial port
// opens the line side by its Path. The test keeps the line side open as well
// (unless told not to), so that a closed device side reads as an unplugged
// adapter and the terminal's number is not handed out again meanwhile.
struct TPtyDevice
{
    int Master = -1;
    int Slave = -1;
    std::string Path;

    explicit TPtyDevice(bool keepLine = true)
    {
        char name[128] = {};
        if (::openpty(&Master, &Slave, name, nullptr, nullptr) != 0)
            return;
        Path = name;
        ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
        if (!keepLine) {
            ::close(Slave);
            Slave = -1;
        }
    }
    ~TPtyDevice()
    {
        CloseMaster();
        if (Slave >= 0)
            ::close(Slave);
    }
    TPtyDevice(const TPtyDevice&) = delete;
    TPtyDevice& operator=(const TPtyDevice&) = delete;

    bool Ok() const { return Master >= 0; }
    // The device goes away, as an adapter that is pulled out.
    void CloseMaster()
    {
        if (Master >= 0)
            ::close(Master);
        Master = -1;
    }
    bool Write(const QByteArray& data) const
    {
        return ::write(Master, data.constData(), size_t(data.size())) == data.size();
    }
    // What the port wrote, collected for at most two seconds until
    // `expected` bytes are there.
    QByteArray Read(int expected) const
    {
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
            char buf[256];
            const ssize_t n = ::read(Master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, qsizetype(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    // Waits (at most two seconds) until the line side holds at least n
    // unread bytes.
    bool WaitPending(int n) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            int pending = 0;
            if (::ioctl(Slave, FIONREAD, &pending) == 0 && pending >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};
