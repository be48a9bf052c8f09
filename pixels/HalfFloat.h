#pragma once

#include <cstddef>
#include <cstdint>

// IEEE binary16, the form in which the texture keeps every component.
using Half = std::uint16_t;

constexpr Half kHalfZero = 0x0000;
constexpr Half kHalfOne = 0x3c00;
constexpr float kHalfMax = 65504.0f;

// Rounds to nearest, ties to even, as the driver's own conversion does.
// Finite values beyond the half range become +-65504 rather than infinity, so
// that a very bright pixel stays a number the threshold scale can work on;
// infinities stay infinite and NaN stays NaN (quiet, top payload bits kept).
Half halfFromFloat(float value);

// The same for `count` values, with the CPU's conversion instructions where
// it has them.
void halvesFromFloats(const float *from, Half *to, std::size_t count);

// The half's value exactly, as the driver hands it to a shader: subnormals
// kept, infinities infinite, NaN a NaN.
float floatFromHalf(Half half);
