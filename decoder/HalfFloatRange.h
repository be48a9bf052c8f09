#pragma once

#include <cmath>

// The texture keeps half floats: a finite float sample beyond the largest
// half (65504) would become infinite there, so a bright sun in an HDR
// panorama would read as infinity. Finite samples are clamped to +-65504
// before anything converts them; infinities and NaN stay what they are, for
// the readout to name, and the panes draw them by a rule of their own.
constexpr float kLargestHalf = 65504.0f;

// For samples that reached the decoder as halves already (OpenEXR's RGBA
// interface converts float channels to halves): an infinity there may be a
// finite float the conversion overflowed, and is clamped like one; NaN stays.
inline float clampThroughHalf(float value)
{
    return value > kLargestHalf ? kLargestHalf : value < -kLargestHalf ? -kLargestHalf : value;
}

inline float clampToHalfRange(float value)
{
    return std::isfinite(value) ? clampThroughHalf(value) : value;
}

// Clamps every sample of DevIL's current image when it holds floats.
void clampCurrentToHalfRange();
