/*
 * Reads capture files with Capture::TReader. CheckCapture makes one full pass to count records and
 * catch damage before anything is sent. ReplayCapture sends each record's bytes over a TSimLink at
 * a deadline on the monotonic clock, and TimingReport summarizes how late those sends were. Files
 * are held in TFile, which closes them with fclose on every return path. ReplayCapture reopens the
 * file for each pass of --loop.
 */
#include "uSimReplay.h"

#include "protocol/uCaptureFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <sys/prctl.h>

namespace {

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TFile OpenFile(const std::string& name, std::string& error)
{
    TFile file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        error = name + ": " + std::strerror(errno);
    return file;
}

// For example, {2 s, 500 ns} gives 2000000500.
int64_t Nanos(const timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The inverse of Nanos for non-negative values.
timespec FromNanos(int64_t ns)
{
    return {time_t(ns / 1000000000), long(ns % 1000000000)};
}

int64_t MonotonicNanos()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanos(now);
}

} // namespace

bool CheckCapture(const std::string& file, uint64_t& records, std::string& error)
{
    records = 0;
    const TFile f = OpenFile(file, error);
    if (!f)
        return false;
    Capture::TReader reader(f.get());
    Capture::TRecord record;
    // If ReadHeader fails, no record is counted, and the result depends only on whether
    // reader.Error() is non-empty.
    if (reader.ReadHeader())
        while (reader.Next(record))
            ++records;
    if (!reader.Error().empty()) {
        error = file + ": " + reader.Error();
        return false;
    }
    return true;
}

bool ReplayCapture(const TSimConfig& config, TSimLink& link, const volatile std::sig_atomic_t& stop,
                   TReplayResult& result, std::string& error)
{
    // Wake at the deadline itself rather than up to the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // A pass starts at `base`; the next pass of --loop starts at the deadline
    // of the last record of this one.
    int64_t base = MonotonicNanos();
    for (;;) {
        const TFile f = OpenFile(config.ReplayFile, error);
        if (!f)
            return false;
        Capture::TReader reader(f.get());
        if (!reader.ReadHeader()) {
            error = config.ReplayFile + ": " + reader.Error();
            return false;
        }
        Capture::TRecord record;
        int64_t deadline = base;
        uint64_t inPass = 0;
        while (!stop && reader.Next(record)) {
            ++inPass;
            // Each deadline counts from base, not from the previous record, so a late send does
            // not delay later ones. For example, Micros 250000 at Speed 2 gives base + 125000000
            // ns.
            deadline = base + int64_t(std::llround(double(record.Micros) * 1000.0 / config.Speed));
            const timespec at = FromNanos(deadline);
            // Interrupted by a signal: the stop flag decides, else wait on.
            while (!stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR)
                ;
            if (stop)
                break;
            // Lateness is measured before Send, so the time spent sending is not included.
            const int64_t late = MonotonicNanos() - deadline;
            const bool ok = link.Send(record.Bytes);
            (ok ? result.Sent : result.Dropped) += 1;
            if (config.TimingReport)
                result.Lateness.push_back(late / 1000);
            if (link.Lost())
                return true;
        }
        if (!reader.Error().empty()) {
            // The file changed since it was checked.
            error = config.ReplayFile + ": " + reader.Error();
            return false;
        }
        // The inPass check stops --loop from spinning forever on a file with no records.
        if (stop || !config.Loop || inPass == 0)
            return true;
        base = deadline;
    }
}

// Takes a copy of the values and sorts it. at(q) uses index floor(q*n), capped at n-1; with n=10,
// p50 is element 5 and p99 and p99.9 are both element 9.
std::string TimingReport(std::vector<int64_t> lateness)
{
    std::string out = "records: " + std::to_string(lateness.size());
    if (lateness.empty())
        return out;
    std::sort(lateness.begin(), lateness.end());
    auto at = [&lateness](double q) {
        const size_t i = std::min(lateness.size() - 1, size_t(q * double(lateness.size())));
        return std::to_string(lateness[i]);
    };
    out += ", late by (us): p50 " + at(0.5) + ", p90 " + at(0.9) + ", p99 " + at(0.99) +
           ", p99.9 " + at(0.999) + ", max " + std::to_string(lateness.back());
    return out;
}
