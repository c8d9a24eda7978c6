#pragma once

// What the port tests share: a log of the terminal intake that a receive
// thread writes and the test reads, and a bounded wait for a condition.

#include "ports/uComPort.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>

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
