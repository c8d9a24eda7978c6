#include "uBuffer.h"

#include <algorithm>

TBufferBase::TBufferBase(int capacity) : Cap(capacity < 2 ? 2 : capacity) {}

void TBufferBase::Clear()
{
    std::lock_guard guard(Lock);
    ClearLocked();
}

void TBufferBase::Advance()
{
    int& n = Count[WriteBank()];
    if (++n >= Cap)
        n = Cap - 1;
}

bool TBufferBase::Swap()
{
    std::lock_guard guard(Lock);
    const int filled = Count[WriteBank()];
    if (filled == 0)
        return false;
    // A reader that stopped before the end of its bank would otherwise hand
    // the writers a bank with a stale count, and its old items would be read
    // a second time after the next swap.
    Count[ReadBank()] = 0;
    ReadCount = filled;
    WriteToA = !WriteToA;
    ReadIdx = -1;
    return true;
}

bool TBufferBase::Next()
{
    // The reader owns the read bank between Swap and the end of the bank;
    // only the reader thread changes WriteToA, so reading it here is safe.
    ++ReadIdx;
    if (ReadIdx < ReadCount)
        return true;
    // Emptying the read bank's count must not race with a writer: writers only
    // touch the other bank, but the count array is shared, so take the lock.
    std::lock_guard guard(Lock);
    Count[ReadBank()] = 0;
    ReadIdx = ReadCount;
    return false;
}

TCharBuffer::TCharBuffer(int capacity) : TBufferBase(capacity)
{
    Banks[0].assign(static_cast<size_t>(Capacity()), '\0');
    Banks[1].assign(static_cast<size_t>(Capacity()), '\0');
}

void TCharBuffer::Append(char c)
{
    std::lock_guard guard(Lock);
    Banks[WriteBank()][static_cast<size_t>(WriteSlot())] = c;
    Advance();
}

bool TCharBuffer::ReadNext(char& c)
{
    if (!Next())
        return false;
    c = Banks[ReadBank()][static_cast<size_t>(ReadIndex())];
    return true;
}

TStringBuffer::TStringBuffer(int capacity) : TBufferBase(capacity)
{
    Banks[0].resize(static_cast<size_t>(Capacity()));
    Banks[1].resize(static_cast<size_t>(Capacity()));
}

void TStringBuffer::Append(std::string_view s)
{
    std::lock_guard guard(Lock);
    Banks[WriteBank()][static_cast<size_t>(WriteSlot())].assign(s);
    Advance();
}

bool TStringBuffer::ReadNext(std::string& s)
{
    if (!Next())
        return false;
    s = Banks[ReadBank()][static_cast<size_t>(ReadIndex())];
    return true;
}

TStringBoolBuffer::TStringBoolBuffer(int capacity) : TBufferBase(capacity)
{
    for (int b = 0; b < 2; ++b) {
        Texts[b].resize(static_cast<size_t>(Capacity()));
        Flags[b].assign(static_cast<size_t>(Capacity()), 0);
    }
}

void TStringBoolBuffer::Append(std::string_view s, bool flag)
{
    std::lock_guard guard(Lock);
    const auto slot = static_cast<size_t>(WriteSlot());
    Texts[WriteBank()][slot].assign(s);
    Flags[WriteBank()][slot] = flag ? 1 : 0;
    Advance();
}

bool TStringBoolBuffer::ReadNext(bool& flag, std::string& s)
{
    if (!Next())
        return false;
    const auto slot = static_cast<size_t>(ReadIndex());
    s = Texts[ReadBank()][slot];
    flag = Flags[ReadBank()][slot] != 0;
    return true;
}

TRowBuffer::TRowBuffer(int capacity, int width)
    : TBufferBase(capacity), RowWidth(width < 1 ? 2 : width)
{
    const auto size = static_cast<size_t>(Capacity()) * static_cast<size_t>(RowWidth);
    Banks[0].assign(size, 0.0);
    Banks[1].assign(size, 0.0);
    Scratch.assign(static_cast<size_t>(RowWidth), 0.0);
}

void TRowBuffer::SetWidth(int n)
{
    if (n < 1 || n == RowWidth)
        return;
    std::lock_guard guard(Lock);
    ClearLocked();
    DropRead();
    RowWidth = n;
    const auto size = static_cast<size_t>(Capacity()) * static_cast<size_t>(n);
    Banks[0].assign(size, 0.0);
    Banks[1].assign(size, 0.0);
    Scratch.assign(static_cast<size_t>(n), 0.0);
}

void TRowBuffer::Append(std::span<const double> row)
{
    std::lock_guard guard(Lock);
    const auto width = static_cast<size_t>(RowWidth);
    double* slot = Banks[WriteBank()].data() + static_cast<size_t>(WriteSlot()) * width;
    const size_t n = std::min(width, row.size());
    std::copy_n(row.data(), n, slot);
    std::fill(slot + n, slot + width, 0.0);
    Advance();
}

bool TRowBuffer::ReadNext(std::span<const double>& row)
{
    if (!Next())
        return false;
    const auto width = static_cast<size_t>(RowWidth);
    const double* slot = Banks[ReadBank()].data() + static_cast<size_t>(ReadIndex()) * width;
    std::copy_n(slot, width, Scratch.data());
    row = std::span<const double>(Scratch.data(), width);
    return true;
}
