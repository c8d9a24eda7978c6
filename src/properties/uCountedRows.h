#pragma once

// Rows 1 .. N of a listing that a count row shows and hides: a chart's curve
// rows, its value axes' rows, an LED's light colours, a switch bar's element
// captions. A rebuild keeps the accessors of the first build, and with them
// the first build's rows.
//
// User-interface thread only.

#include "properties/uPropertyEditor.h"

#include <array>
#include <cstddef>
#include <cstdint>

template <typename TRow, size_t N> struct TCountedRows
{
    TEEListing* Listing = nullptr;
    std::array<TRow*, N + 1> Rows{}; // from 1; empty slots are left alone

    // Shows rows 1 .. count, hides the others, and stacks the listing anew.
    void Show(int32_t count) const
    {
        if (!Listing)
            return;
        for (size_t k = 1; k <= N; ++k)
            if (Rows[k])
                Rows[k]->setVisible(int32_t(k) <= count);
        Listing->Editor().StackRows(Listing);
    }
};
