#include "uCliSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

int StopFd = -1;
std::atomic<bool> StopSeen{false};

extern "C" void OnStopSignal(int)
{
    const int saved = errno;
    StopSeen.store(true);
    const uint64_t one = 1;
    if (StopFd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(StopFd, &one, sizeof one);
    errno = saved;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace

TStopSignals::TStopSignals(std::function<void()> onStop) : OnStop(std::move(onStop))
{
    StopSeen.store(false);
    StopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (StopFd >= 0) {
        Notifier = std::make_unique<QSocketNotifier>(StopFd, QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, Notifier.get(), [this] {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(StopFd, &count, sizeof count);
            if (OnStop)
                OnStop();
        });
    }
    SetHandler(OnStopSignal);
}

TStopSignals::~TStopSignals()
{
    // The handler stays: a late signal only sets the flag, while the
    // command finishes its summary.
    Notifier.reset();
    if (StopFd >= 0)
        ::close(StopFd);
    StopFd = -1;
}

bool TStopSignals::Requested() const
{
    return StopSeen.load();
}
