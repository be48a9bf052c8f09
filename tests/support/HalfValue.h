#pragma once

#include <cmath>
#include <cstdint>

// The value of an IEEE binary16 bit pattern, NaN and infinity aside: what a
// texture of half floats hands the shader.
inline float halfValue(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1f;
    const int mantissa = h & 0x3ff;
    const float magnitude = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                          : std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -magnitude : magnitude;
}
