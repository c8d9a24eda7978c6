#pragma once

// Start-up measurement for the benchmarks: when the environment variable
// PLEXATO_STARTUP_PROBE is set, the program prints its processor time and
// resident memory at the first idle moment after its main window was first
// painted (and, for Plexato, after its start-up finished), and quits. Every
// program under measurement stops at that same moment, so none is measured
// before its window shows anything. The benchmark times the whole run from
// the outside, so it sees the process start as well.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

inline bool StartupProbeWanted()
{
    return qEnvironmentVariableIsSet("PLEXATO_STARTUP_PROBE");
}

// Resident set size in KiB, from /proc; 0 when unknown.
inline long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report no size, so read them whole.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Processor time of the process so far (user and system), in milliseconds.
inline long ProcessCpuMs()
{
    timespec t = {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return 0;
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Watches the main window from before it is shown: once it has been painted
// and the start-up has finished, it reports at the next idle moment and quits.
class TStartupProbe : public QObject
{
public:
    // Without `waitForStart` the start-up counts as finished at once.
    TStartupProbe(QWidget& window, bool waitForStart) : QObject(&window), Started(!waitForStart)
    {
        window.installEventFilter(this);
    }

    void StartFinished()
    {
        Started = true;
        ReportWhenReady();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            ReportWhenReady();
        }
        return false;
    }

private:
    void ReportWhenReady()
    {
        if (!Painted || !Started || Reported)
            return;
        Reported = true;
        // The paint that armed the probe finishes first.
        QTimer::singleShot(0, qApp, [] {
            std::printf("idle cpu_ms=%ld rss_kib=%ld\n", ProcessCpuMs(), ResidentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    bool Painted = false;
    bool Started;
    bool Reported = false;
};
