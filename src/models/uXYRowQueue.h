#pragma once

// The hand-over of the XY chart: rows of coordinates (x, then the last Y of
// each curve) that X arrivals queue on the decoding thread and the periodic
// refresh takes on the user-interface thread, with the control commands
// ("clear", "reset") queued in their place among the rows.
//
// Unlike the fixed-size row buffers of the protocol layer this queue grows
// to what arrives between two refreshes, so a burst of X values does not
// lose points. It is bounded only by MaxRows, the number of points a curve
// keeps at all: rows beyond that are counted as dropped, never lost without
// trace. A writer allocates only while the bank grows past its earlier
// size; the banks keep their capacity from one refresh to the next.
//
// Threads: Append, AppendMark, SetWidth and Clear on any thread (one short
// lock each); Take on the user-interface thread only.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

enum class TXYMark : int32_t
{
    Clear, // delete all points
    Reset  // delete all points and show the full horizontal range again
};

// What one Take hands the reader: the rows in arrival order, and the marks
// with the number of rows that came before each.
struct TXYBatch
{
    int Width = 0;
    std::vector<double> Values; // Rows() rows of Width values, flat
    struct TMarkAt
    {
        size_t Row;
        TXYMark Mark;
    };
    std::vector<TMarkAt> Marks;

    size_t Rows() const { return Width > 0 ? Values.size() / size_t(Width) : 0; }
    std::span<const double> Row(size_t i) const
    {
        return {Values.data() + i * size_t(Width), size_t(Width)};
    }
    void Clear()
    {
        Values.clear();
        Marks.clear();
    }
};

class TXYRowQueue
{
public:
    TXYRowQueue(int width, size_t maxRows);
    TXYRowQueue(const TXYRowQueue&) = delete;
    TXYRowQueue& operator=(const TXYRowQueue&) = delete;

    size_t MaxRows() const { return FMaxRows; }
    int Width() const;
    // Another width discards the queued rows and marks (they were made for
    // the old curve count); the same width keeps them.
    void SetWidth(int width);

    // Copies Width values of `row`; a shorter row is padded with 0, a
    // longer one cut. With MaxRows rows waiting the row is counted as dropped.
    void Append(std::span<const double> row);
    void AppendMark(TXYMark mark);
    // Forgets queued rows and marks (not the dropped count).
    void Clear();

    // Reader: swaps the queued rows and marks into `batch` (whose earlier
    // content is discarded and whose storage the writers use next). False
    // when nothing was queued.
    bool Take(TXYBatch& batch);

    // Rows that did not fit since the last ResetDropped.
    uint64_t Dropped() const;
    void ResetDropped();
    // Rows waiting now (for tests and the benchmark).
    size_t Queued() const;

private:
    mutable std::mutex FLock;
    TXYBatch FWrite;
    const size_t FMaxRows;
    uint64_t FDropped = 0;
};
