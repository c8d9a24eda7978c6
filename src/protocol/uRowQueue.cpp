/*
 * Queues fixed-width rows flat in one mutex-guarded vector; Append pads or cuts each row and drops
 * rows beyond MaxRows, and Take swaps everything out.
 */
#include "uRowQueue.h"

#include <algorithm>

TRowQueue::TRowQueue(int width, size_t maxRows)
    : RowWidth(std::max(width, 1)), MaxRows(std::max<size_t>(maxRows, 1))
{
}

void TRowQueue::SetWidth(int n)
{
    if (n < 1)
        return;
    std::lock_guard guard(Lock);
    if (n == RowWidth)
        return;
    RowWidth = n;
    // Queued rows were laid out at the old width and would be misread.
    Pending.clear();
}

int TRowQueue::Width() const
{
    std::lock_guard guard(Lock);
    return RowWidth;
}

void TRowQueue::Append(std::span<const double> row)
{
    std::lock_guard guard(Lock);
    const size_t width = size_t(RowWidth);
    // Pending holds whole rows only, so size over width counts rows: width 2 with 6 values is 3
    // rows.
    if (Pending.size() / width >= MaxRows) {
        ++FDropped;
        return;
    }
    const size_t copied = std::min(row.size(), width);
    Pending.insert(Pending.end(), row.begin(), row.begin() + std::ptrdiff_t(copied));
    Pending.resize(Pending.size() + width - copied, 0.0);
}

size_t TRowQueue::Take(std::vector<double>& rows, int& width)
{
    rows.clear();
    std::lock_guard guard(Lock);
    rows.swap(Pending);
    width = RowWidth;
    return rows.size() / size_t(RowWidth);
}

uint64_t TRowQueue::Dropped() const
{
    std::lock_guard guard(Lock);
    return FDropped;
}

void TRowQueue::Clear()
{
    std::lock_guard guard(Lock);
    Pending.clear();
}
