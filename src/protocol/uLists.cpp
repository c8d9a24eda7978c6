/*
 * TIntList members: fill, append, release, and linear first-match search.
 */
#include "uLists.h"

TIntList::TIntList(int n) : Items(static_cast<std::size_t>(n > 0 ? n : 0), 0) {}

void TIntList::Add(int32_t item)
{
    Items.push_back(item);
}

void TIntList::Clear()
{
    // Swapping with a temporary frees the capacity; clear() would keep it.
    std::vector<int32_t>().swap(Items);
}

int TIntList::IndexOf(int32_t item) const
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == item)
            return static_cast<int>(i);
    return -1;
}
