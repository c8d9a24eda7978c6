#pragma once

// Bounded double-banked buffers that carry data from worker threads (receive
// threads, chart samplers) to the user-interface thread. Writers append to one
// bank under a short lock and never wait for the reader; the single reader
// swaps the banks and then reads the filled bank without the lock.
//
// Reading pattern (reader thread only):
//     if (buffer.Swap())
//         while (buffer.ReadNext(item)) { ... }
//
// A bank holds at most capacity - 1 readable items. While it is full every
// further item lands in its last slot, which is never read: the newest items
// are lost until the reader swaps. Writers therefore never block on a slow
// reader.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TBufferBase
{
public:
    // Capacities below 2 are raised to 2, so that a bank can hold an item.
    explicit TBufferBase(int capacity);
    virtual ~TBufferBase() = default;
    TBufferBase(const TBufferBase&) = delete;
    TBufferBase& operator=(const TBufferBase&) = delete;

    int Capacity() const { return Cap; }

    // Empties both banks (any thread).
    void Clear();
    // Reader: hands the filled bank to the reader and the other one to the
    // writers. False, with nothing changed, when the writers' bank is empty.
    bool Swap();
    // Reader: advances to the next item of the read bank. The end of the bank
    // empties it for the writers.
    bool Next();

protected:
    // Slot of the writers' bank that the next append fills; call with the
    // lock held, then Advance().
    int WriteBank() const { return WriteToA ? 0 : 1; }
    int WriteSlot() const { return Count[WriteBank()]; }
    void Advance();
    // Both counts 0; call with the lock held.
    void ClearLocked() { Count[0] = Count[1] = 0; }
    // Reader: forgets the bank being read, for when its slots are reallocated.
    void DropRead()
    {
        ReadCount = 0;
        ReadIdx = -1;
    }
    int ReadBank() const { return WriteToA ? 1 : 0; }
    int ReadIndex() const { return ReadIdx; }

    std::mutex Lock;

private:
    const int Cap;
    int Count[2] = {0, 0};
    int ReadCount = 0;
    int ReadIdx = -1;
    bool WriteToA = true;
};

// Raw characters of the terminal view.
class TCharBuffer : public TBufferBase
{
public:
    explicit TCharBuffer(int capacity = 1000);
    void Append(char c);
    bool ReadNext(char& c);

private:
    std::vector<char> Banks[2];
};

// Console texts.
class TStringBuffer : public TBufferBase
{
public:
    explicit TStringBuffer(int capacity = 100);
    void Append(std::string_view s);
    bool ReadNext(std::string& s);

private:
    std::vector<std::string> Banks[2];
};

// Terminal frame list: frame text and whether it reached an instrument.
class TStringBoolBuffer : public TBufferBase
{
public:
    explicit TStringBoolBuffer(int capacity = 100);
    void Append(std::string_view s, bool flag);
    bool ReadNext(bool& flag, std::string& s);

private:
    std::vector<std::string> Texts[2];
    std::vector<char> Flags[2];
};

using tDoubleArray = std::vector<double>;
using tRealArray = std::vector<double>;

// Rows of Width doubles, stored flat; the chart samplers write them.
class TRowBuffer : public TBufferBase
{
public:
    explicit TRowBuffer(int capacity = 100, int width = 2);

    int Width() const { return RowWidth; }
    // Same width: nothing. Another width (at least 1): both banks emptied and
    // resized. Widths below 1 are ignored.
    void SetWidth(int n);

    // Copies Width values; a shorter row is padded with 0.0, a longer one cut.
    void Append(std::span<const double> row);
    // The row is a view of the scratch row, valid until the next ReadNext.
    bool ReadNext(std::span<const double>& row);

private:
    int RowWidth;
    std::vector<double> Banks[2];
    std::vector<double> Scratch;
};

class TDoubleArrayBuffer : public TRowBuffer
{
public:
    using TRowBuffer::TRowBuffer;
};

class TRealArrayBuffer : public TRowBuffer
{
public:
    using TRowBuffer::TRowBuffer;
};
