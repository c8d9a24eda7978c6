#pragma once

// Ctrl+C and SIGTERM for the commands that run an event loop (listen, run,
// capture). The handler only writes to an eventfd; a socket notifier on the
// event loop's thread turns that into a call of the stop function, so the
// loop ends within one pass however busy the receive threads are.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class TStopSignals
{
public:
    // Installs the handlers for SIGINT and SIGTERM; `onStop` runs on the
    // thread that made this object (it must have an event loop), once per
    // burst of signals. One object at a time.
    explicit TStopSignals(std::function<void()> onStop);
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // A signal arrived (also true before the event loop ran).
    bool Requested() const;

private:
    std::function<void()> OnStop;
    std::unique_ptr<QSocketNotifier> Notifier;
};
