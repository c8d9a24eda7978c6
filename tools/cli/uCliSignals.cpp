#include "uCliSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

std::atomic<int> StopFd{-1}; // read by the handler
std::atomic<bool> StopSeen{false};

extern "C" void OnStopSignal(int)
{
    const int saved = errno;
    StopSeen.store(true);
    const uint64_t one = 1;
    const int fd = StopFd.load();
    if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
        // The counter is full or closed: the flag alone tells the loop.
    }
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
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    StopFd.store(fd);
    if (fd >= 0) {
        Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, Notifier.get(), [this, fd] {
            uint64_t count = 0;
            if (::read(fd, &count, sizeof count) < 0) {
                // Nothing to take: a burst of signals was read already.
            }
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
    const int fd = StopFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool TStopSignals::Requested() const
{
    return StopSeen.load();
}
