/*
 * Turns unsigned normalised codes into floats and halves, and works back from a half to its code.
 * codeBehindHalf starts from nearestCode's answer and puts it and its neighbours through
 * halfOfCode, which picks the normalisedValue overload for the depth, so the check repeats the
 * forward rounding.
 */
#include "NormalisedCode.h"

#include "HalfFloat.h"

#include <cmath>

namespace {

std::uint64_t largestCode(int bits)
{
    // The shift is done in 64 bits so that 32 bits gives 4294967295.
    return (std::uint64_t(1) << bits) - 1;
}

Half halfOfCode(std::uint64_t code, int bits)
{
    switch (bits) {
    case 8: return halfFromFloat(normalisedValue(static_cast<std::uint8_t>(code)));
    case 16: return halfFromFloat(normalisedValue(static_cast<std::uint16_t>(code)));
    default: return halfFromFloat(normalisedValue(static_cast<std::uint32_t>(code)));
    }
}

} // namespace

float normalisedValue(std::uint8_t code)
{
    return static_cast<float>(code) / 255.0f;
}

float normalisedValue(std::uint16_t code)
{
    return static_cast<float>(code) * (1.0f / 65535.0f);
}

float normalisedValue(std::uint32_t code)
{
    return static_cast<float>(code * (1.0 / 4294967295.0));
}

std::uint32_t nearestCode(float value, int bits)
{
    // fmax drops a NaN in favour of 0.0, so NaN gives code 0.
    const double unit = std::fmin(std::fmax(double(value), 0.0), 1.0);
    return static_cast<std::uint32_t>(std::llround(unit * double(largestCode(bits))));
}

std::optional<std::uint32_t> codeBehindHalf(float value, int bits)
{
    if (bits != 8 && bits != 16 && bits != 32)
        return std::nullopt;
    const Half half = halfFromFloat(value);
    const std::uint64_t code = nearestCode(value, bits);
    // Codes that round to one half lie side by side: the nearest code is
    // the only one when it rounds to the half and neither neighbour does.
    if (halfOfCode(code, bits) != half)
        return std::nullopt;
    // At 16 bits, 1.0 gives code 65535, but 65534 rounds to 0x3c00 too, so there is no answer.
    if (code > 0 && halfOfCode(code - 1, bits) == half)
        return std::nullopt;
    if (code < largestCode(bits) && halfOfCode(code + 1, bits) == half)
        return std::nullopt;
    return static_cast<std::uint32_t>(code);
}
