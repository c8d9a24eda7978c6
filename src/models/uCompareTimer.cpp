/*
 * Runs Run on its own QThread, which switches between an idle state that sleeps and a running
 * state that polls the clock and fires OnTimer once per due interval. FLock guards the interval
 * and tick fields shared with Reset and SetInterval on the other thread. The enabled and stop
 * flags are atomics, read without the lock. Sleep waits on FWake, so the destructor's notify ends
 * a wait at once.
 */
#include "uCompareTimer.h"

#include <algorithm>
#include <chrono>

TCompareTimer::TCompareTimer(TOnTimer onTimer, int32_t intervalMs, TClock clock, TSleep sleep)
    : FOnTimer(std::move(onTimer)), FClock(clock ? std::move(clock) : TClock(&SteadyMs)),
      FSleep(std::move(sleep)), FInterval(std::max(intervalMs, 1))
{
    FThread.reset(QThread::create([this] { Run(); }));
    FThread->setStackSize(StackSize);
    FThread->start();
}

TCompareTimer::~TCompareTimer()
{
    {
        // Storing the stop flag under the lock keeps a Sleep that is between its flag check and
        // its wait from missing the notify.
        std::lock_guard guard(FLock);
        FStop.store(true);
    }
    FWake.notify_all();
    FThread->wait();
}

int64_t TCompareTimer::SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t TCompareTimer::Interval() const
{
    std::lock_guard guard(FLock);
    return FInterval;
}

void TCompareTimer::SetInterval(int32_t ms)
{
    std::lock_guard guard(FLock);
    FInterval = std::max(ms, 1);
}

void TCompareTimer::Reset()
{
    const int64_t now = FClock();
    std::lock_guard guard(FLock);
    FAccumulated = 0;
    FNextTick = FStartTick = now;
}

void TCompareTimer::Sleep(int ms)
{
    if (FSleep) {
        FSleep(ms);
        return;
    }
    std::unique_lock lock(FLock);
    FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FStop.load(); });
}

void TCompareTimer::Run()
{
    bool running = false;
    int64_t now = 0;
    while (!FStop.load()) {
        if (!FEnabled.load()) {
            if (running) {
                std::lock_guard guard(FLock);
                // Keeps the time run so far. Disabled at elapsed 1000, the next enable sets the
                // start 1000 ms before the clock.
                FAccumulated = now - FStartTick;
                running = false;
            }
            Sleep(IdleSleepMs);
            continue;
        }
        if (!running) {
            const int64_t t = FClock();
            std::lock_guard guard(FLock);
            FNextTick = t;
            FStartTick = t - FAccumulated;
            running = true;
        }
        now = FClock();
        bool tick = false;
        int64_t elapsed = 0;
        {
            std::lock_guard guard(FLock);
            if (now - FNextTick >= FInterval) {
                FNextTick += FInterval;
                elapsed = now - FStartTick;
                tick = true;
            }
        }
        if (tick)
            FOnTimer(elapsed);
        else
            Sleep(PollSleepMs);
    }
}
