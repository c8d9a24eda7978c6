#pragma once

// The sampling worker of a time chart: a thread that calls OnTimer every
// Interval milliseconds of a millisecond clock while Enabled, with the time
// elapsed since its start. Ticks that fall behind are caught up one interval
// per pass, so the number of ticks always matches the elapsed time; the
// elapsed time pauses while disabled and goes on at the next enable.
//
// The clock and the sleep can be injected, so that a test runs minutes of
// ticks in milliseconds. Setters and Reset run on the user-interface thread,
// OnTimer on the worker.

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TCompareTimer
{
public:
    using TOnTimer = std::function<void(int64_t elapsedMs)>;
    using TClock = std::function<int64_t()>;
    using TSleep = std::function<void(int ms)>;

    static constexpr int IdleSleepMs = 100;
    static constexpr int PollSleepMs = 5;
    static constexpr unsigned StackSize = 4u << 20;

    // Starts the thread, disabled. Without a clock the steady clock counts;
    // without a sleep the thread waits on itself (a stop wakes it).
    explicit TCompareTimer(TOnTimer onTimer, int32_t intervalMs = 200, TClock clock = {},
                           TSleep sleep = {});
    // Stops the thread and waits for it: no tick comes after.
    ~TCompareTimer();
    TCompareTimer(const TCompareTimer&) = delete;
    TCompareTimer& operator=(const TCompareTimer&) = delete;

    int32_t Interval() const;
    void SetInterval(int32_t ms); // at least 1
    bool Enabled() const { return FEnabled.load(); }
    // Only stores the flag; the thread notices it on its next pass.
    void SetEnabled(bool enabled) { FEnabled.store(enabled); }
    // The elapsed time starts again at 0 from now.
    void Reset();

    static int64_t SteadyMs();

private:
    void Run();
    void Sleep(int ms);

    TOnTimer FOnTimer;
    TClock FClock;
    TSleep FSleep;
    std::atomic<bool> FEnabled{false};
    std::atomic<bool> FStop{false};
    // Guards the tick fields against a Reset from the user-interface thread.
    mutable std::mutex FLock;
    std::condition_variable FWake;
    int32_t FInterval;
    int64_t FStartTick = 0;
    int64_t FNextTick = 0;
    int64_t FAccumulated = 0;
    std::unique_ptr<QThread> FThread;
};
