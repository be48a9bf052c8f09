#pragma once

#include <cstdint>

// One channel of an XImage pixel, scaled to 16 bits from the visual's own
// mask, so that 8- and 10-bit windows read back on one scale.
inline std::uint16_t xPixelChannel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint16_t>(((pixel & mask) >> shift) * 65535ul / max);
}
