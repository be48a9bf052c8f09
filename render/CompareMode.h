#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// What both panes draw of the picture (A) and its reference (B), in the
// order the shader numbers them. The differences are taken of the two
// textures' values, before the threshold and scale.
enum class CompareMode {
    Picture,     // A
    Reference,   // B
    Wipe,        // A left of a texel column, B from it on
    Difference,  // 0.5 + (A - B)
    Absolute,    // |A - B|
    Relative,    // |A - B| / (|B| + 0.01)
};

// The mode's value for one texel of each, as the program computes it: the
// difference modes' only; the picture's for the others.
inline std::array<float, 4> comparedValue(CompareMode mode, const std::array<float, 4> &a,
                                          const std::array<float, 4> &b)
{
    std::array<float, 4> v = a;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (mode == CompareMode::Difference)
            v[i] = 0.5f + (a[i] - b[i]);
        else if (mode == CompareMode::Absolute)
            v[i] = std::fabs(a[i] - b[i]);
        else if (mode == CompareMode::Relative)
            v[i] = std::fabs(a[i] - b[i]) / (std::fabs(b[i]) + 0.01f);
    }
    return v;
}

// Whether the mode draws a value of both rather than one of them.
inline bool comparesValues(CompareMode mode)
{
    return mode == CompareMode::Difference || mode == CompareMode::Absolute || mode == CompareMode::Relative;
}

// As the status bar and the readout name it.
inline const char *compareModeName(CompareMode mode)
{
    static const char *const kNames[] = {"picture", "reference", "wipe", "difference", "absolute difference",
                                         "relative difference"};
    return kNames[static_cast<int>(mode)];
}
