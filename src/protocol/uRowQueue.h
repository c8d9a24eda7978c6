#pragma once

// Rows of doubles from one worker thread to the user-interface thread, like
// the double-banked buffers of uBuffer.h, except that a bank grows to hold
// what arrives between two reads: a reader that falls behind loses nothing.
// Only beyond MaxRows rows (far more than a chart keeps) are further rows
// dropped, and counted.
//
// The writer appends under a short lock; the reader takes every queued row
// in one swap, so neither waits for the other's work.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

class TRowQueue
{
public:
    explicit TRowQueue(int width = 2, size_t maxRows = 100000);

    // Same width: nothing. Another width (at least 1): the queued rows are
    // discarded. Any thread.
    void SetWidth(int n);
    int Width() const;

    // Writer: copies Width values; a shorter row is padded with 0.0, a longer one cut.
    void Append(std::span<const double> row);

    // Reader: hands over every queued row, flat, `width` values each, and
    // takes `rows`' storage for the next ones. The number of rows.
    size_t Take(std::vector<double>& rows, int& width);

    // Rows dropped because MaxRows were waiting; never reset.
    uint64_t Dropped() const;
    // Discards the queued rows (any thread).
    void Clear();

private:
    mutable std::mutex Lock;
    int RowWidth;
    size_t MaxRows;
    std::vector<double> Pending;
    uint64_t FDropped = 0;
};
