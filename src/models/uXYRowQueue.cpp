/*
 * Implements the XY chart's row hand-over: writers add flat rows and marks to a single write bank
 * under one mutex, and the reader swaps that bank out whole, so each lock is held only briefly. A
 * mark stores the row count at the moment it was queued, which lets the reader apply it between
 * the right rows. Rows refused at the MaxRows bound only raise the dropped count.
 */
#include "uXYRowQueue.h"

#include <algorithm>
#include <utility>

// A maxRows of 0 becomes 1, and so does a width below 1.
TXYRowQueue::TXYRowQueue(int width, size_t maxRows) : FMaxRows(std::max<size_t>(maxRows, 1))
{
    FWrite.Width = std::max(width, 1);
}

int TXYRowQueue::Width() const
{
    std::lock_guard guard(FLock);
    return FWrite.Width;
}

void TXYRowQueue::SetWidth(int width)
{
    if (width < 1)
        return;
    std::lock_guard guard(FLock);
    if (width == FWrite.Width)
        return;
    FWrite.Clear();
    FWrite.Width = width;
}

void TXYRowQueue::Append(std::span<const double> row)
{
    std::lock_guard guard(FLock);
    // Only rows count against the bound, so a mark is still queued when rows are being dropped.
    if (FWrite.Rows() >= FMaxRows) {
        ++FDropped;
        return;
    }
    const size_t width = size_t(FWrite.Width);
    const size_t n = std::min(width, row.size());
    FWrite.Values.insert(FWrite.Values.end(), row.begin(), row.begin() + std::ptrdiff_t(n));
    // Pads a short row with zeros. For example, width 3 and row {x, y1} store x, y1, 0.
    FWrite.Values.resize(FWrite.Values.size() + (width - n), 0.0);
}

void TXYRowQueue::AppendMark(TXYMark mark)
{
    std::lock_guard guard(FLock);
    FWrite.Marks.push_back({FWrite.Rows(), mark});
}

void TXYRowQueue::Clear()
{
    std::lock_guard guard(FLock);
    FWrite.Clear();
}

bool TXYRowQueue::Take(TXYBatch& batch)
{
    // The batch is emptied first, and its storage then becomes the write bank, so writers reuse
    // the capacity it already has. When nothing is queued, the batch is left empty and Width is
    // not touched.
    batch.Clear();
    std::lock_guard guard(FLock);
    if (FWrite.Values.empty() && FWrite.Marks.empty())
        return false;
    std::swap(batch.Values, FWrite.Values);
    std::swap(batch.Marks, FWrite.Marks);
    // Width comes from the bank that was just taken, so the batch's Rows() and Row(i) split Values
    // the same way the writers laid them out.
    batch.Width = FWrite.Width;
    return true;
}

uint64_t TXYRowQueue::Dropped() const
{
    std::lock_guard guard(FLock);
    return FDropped;
}

void TXYRowQueue::ResetDropped()
{
    std::lock_guard guard(FLock);
    FDropped = 0;
}

size_t TXYRowQueue::Queued() const
{
    std::lock_guard guard(FLock);
    return FWrite.Rows();
}
