#pragma once

#include <cstdint>
#include <optional>

// The value an unsigned normalised sample stands for: its code over the
// largest code of its size, as a float, worked out as the driver does before
// rounding it to the half the texture keeps.
float normalisedValue(std::uint8_t code);
float normalisedValue(std::uint16_t code);
float normalisedValue(std::uint32_t code);

// The code of `bits` bits (8, 16 or 32) nearest to `value`, clamped to 0..1.
std::uint32_t nearestCode(float value, int bits);

// The file's own code behind a texel whose half is `value`, when exactly one
// code of `bits` bits rounds to that half; none when several do. A half
// keeps 11 significant bits: every 8-bit code comes back, 16-bit codes only
// below about 2048, where halves lie closer together than codes.
std::optional<std::uint32_t> codeBehindHalf(float value, int bits);
