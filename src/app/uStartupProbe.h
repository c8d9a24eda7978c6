#pragma once

// Start-up measurement for the benchmarks: when the environment variable
// PLEXATO_STARTUP_PROBE is set, the program prints the resident memory at its
// first idle moment, with the processor time spent until then, and quits. The benchmark times the
// whole run from the outside, so it sees the process start as well.

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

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

// Reports and quits once the event loop has nothing else to do.
inline void ProbeAtIdle()
{
    QTimer::singleShot(0, qApp, [] {
        std::printf("idle cpu_ms=%ld rss_kib=%ld\n", ProcessCpuMs(), ResidentKiB());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
