#pragma once

#include "PaneCode.h"

#include <array>
#include <cstddef>

// How many distinct codes a channel takes over a set of pixels, and its lowest
// and highest: the measure of how many levels a pane really shows.
struct ChannelLevels {
    int distinct = 0;
    int min = 0;
    int max = 0;
};

struct PaneLevels {
    int bits = 0;
    std::size_t pixels = 0;
    std::array<ChannelLevels, 3> channels{};  // red, green, blue
};

PaneLevels countLevels(const PaneCodes &read);
