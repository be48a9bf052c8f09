/*
 * Counts, for red, green and blue separately, how many different codes a set of pixels takes, with
 * the lowest and highest. Each channel gets its own pass over the pixels, marking codes in a table
 * sized from the bit depth.
 */
#include "LevelCount.h"

#include <algorithm>
#include <vector>

namespace {

ChannelLevels levelsOf(const std::vector<PaneCode> &codes, int PaneCode::*channel, int bits)
{
    // One flag per possible code: linear in the pixels, whatever their order.
    std::vector<bool> seen(std::size_t(1) << bits, false);
    ChannelLevels levels;
    // Starts at the top code, 1023 at 10 bits, so the first code in range can only lower it.
    levels.min = static_cast<int>(seen.size()) - 1;
    for (const PaneCode &code : codes) {
        const int value = code.*channel;
        if (value < 0 || value >= static_cast<int>(seen.size()))
            continue;
        if (!seen[std::size_t(value)]) {
            seen[std::size_t(value)] = true;
            ++levels.distinct;
        }
        levels.min = std::min(levels.min, value);
        levels.max = std::max(levels.max, value);
    }
    // Without a code in range, min would still be the top code, above max.
    if (levels.distinct == 0)
        levels.min = 0;
    return levels;
}

} // namespace

PaneLevels countLevels(const PaneCodes &read)
{
    PaneLevels levels;
    levels.bits = read.bits;
    levels.pixels = read.codes.size();
    if (read.bits <= 0 || read.bits > 16)
        return levels;
    levels.channels = {levelsOf(read.codes, &PaneCode::r, read.bits), levelsOf(read.codes, &PaneCode::g, read.bits),
                       levelsOf(read.codes, &PaneCode::b, read.bits)};
    return levels;
}
