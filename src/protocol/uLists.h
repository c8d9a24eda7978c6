#pragma once

// Small growable lists of the channel table and the formula binding. Neither
// tests for repeats and neither is thread-safe: they are filled on the
// user-interface thread while no receive thread runs, and only read after.

#include <cstddef>
#include <cstdint>
#include <vector>

class TIntList
{
public:
    // n entries, all 0.
    explicit TIntList(int n = 0);

    void Add(int32_t item);
    // Count 0 and the storage given back.
    void Clear();

    int Count() const { return static_cast<int>(Items.size()); }
    // index must lie in 0 .. Count() - 1.
    int32_t& operator[](int index) { return Items[static_cast<std::size_t>(index)]; }
    int32_t operator[](int index) const { return Items[static_cast<std::size_t>(index)]; }
    int IndexOf(int32_t item) const;

private:
    std::vector<int32_t> Items;
};

// A list of references to objects it does not own. The first few items live
// inside the list itself: most channels have one or two receivers, and a
// received frame then finds them on the channel's own cache line instead of
// in a separate heap block.
template <class T> class TPtrList
{
public:
    void Add(T* item)
    {
        if (N < InlineCount)
            Inline[N] = item;
        else
            More.push_back(item);
        ++N;
    }
    void Clear()
    {
        N = 0;
        std::vector<T*>().swap(More);
    }

    int Count() const { return N; }
    // index must lie in 0 .. Count() - 1.
    T* operator[](int index) const
    {
        return index < InlineCount ? Inline[index]
                                   : More[static_cast<std::size_t>(index - InlineCount)];
    }

    int IndexOf(const T* item) const
    {
        for (int i = 0; i < N; ++i)
            if ((*this)[i] == item)
                return i;
        return -1;
    }
    bool Contains(const T* item) const { return IndexOf(item) >= 0; }

    // Drops every occurrence, keeping the order of the rest; answers how many went.
    int Remove(const T* item)
    {
        int kept = 0;
        for (int i = 0; i < N; ++i) {
            T* p = (*this)[i];
            if (p != item)
                Slot(kept++) = p;
        }
        const int removed = N - kept;
        N = kept;
        More.resize(static_cast<std::size_t>(N > InlineCount ? N - InlineCount : 0));
        return removed;
    }

private:
    static constexpr int InlineCount = 2;
    T*& Slot(int index)
    {
        return index < InlineCount ? Inline[index]
                                   : More[static_cast<std::size_t>(index - InlineCount)];
    }

    T* Inline[InlineCount] = {nullptr, nullptr};
    std::vector<T*> More;
    int N = 0;
};
