#pragma once

// The texture keeps half floats: a float sample beyond the largest half
// (65504) would become infinite there and show black, so a bright sun in an
// HDR panorama would turn into a hole. Samples are clamped to +-65504 before
// anything converts them.
constexpr float kLargestHalf = 65504.0f;

inline float clampToHalfRange(float value)
{
    return value > kLargestHalf ? kLargestHalf : value < -kLargestHalf ? -kLargestHalf : value;
}

// Clamps every sample of DevIL's current image when it holds floats.
void clampCurrentToHalfRange();
