#pragma once

// plexato-sim --replay: a capture file played back over the link with the
// recorded timing.

#include "uSimConfig.h"
#include "uSimLink.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

struct TReplayResult
{
    uint64_t Sent = 0;    // records whose bytes went out completely
    uint64_t Dropped = 0; // records the link did not take
    // How late each record left after its deadline, in microseconds, in
    // send order (kept only for the timing report).
    std::vector<int64_t> Lateness;
};

// Checks the whole file first: false with `error` ("FILE: offset N: ...")
// when it is damaged or truncated; nothing is sent then.
bool CheckCapture(const std::string& file, uint64_t& records, std::string& error);

// Plays the file until its end (or forever with config.Loop) or until `stop`
// is set. Each record leaves at an absolute deadline on the monotonic clock,
// start + offset / speed, so waits never add up.
bool ReplayCapture(const TSimConfig& config, TSimLink& link, const volatile std::sig_atomic_t& stop,
                   TReplayResult& result, std::string& error);

// "records: N, late by (us): p50 A, p90 B, p99 C, p99.9 D, max E".
std::string TimingReport(std::vector<int64_t> lateness);
