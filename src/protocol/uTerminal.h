#pragma once

// The channel table: 1000 channels indexed by channel number.

#include "uFrame.h"

#include <array>
#include <atomic>

struct TKanal
{
    // Last number received on the channel. Written by receive threads under
    // the table lock; read by formulas and by the user-interface thread.
    std::atomic<double> Value{0.0};
};

class TTerminal
{
public:
    TKanal& Kanal(int channel) { return Channels[static_cast<size_t>(channel)]; }
    const TKanal& Kanal(int channel) const { return Channels[static_cast<size_t>(channel)]; }

private:
    std::array<TKanal, ChannelCount> Channels;
};
