#pragma once

// A picture the test decoder makes itself and hands over in bands, as the
// decoder hands over what it converts, from a file that says only its
// size and how the decode ends:
//     corvane-test-bands WIDTH HEIGHT ENDING
// ENDING "whole": every band, the header, success; "crash": half of the
// bands, then a crash; "other-size": every band, then a header of another
// size. After half of the bands it waits at the hold, if there is one (see
// HeldDecode), so that a test can look at the viewer in the middle.
#include "HalfFloat.h"

#include <array>
#include <cstddef>
#include <vector>

constexpr char kBandedMagic[] = "corvane-test-bands";
constexpr int kBandCount = 4;

// The colour of texel (x, y): each texel told apart from its neighbours,
// smooth enough to read back through the panes' filtering.
inline std::array<float, 4> bandedColour(int x, int y, int width, int height)
{
    return {(x + 0.5f) / width, (y + 0.5f) / height, float(x + y) / float(width + height), 1.0f};
}

// The same as the texture holds it.
inline std::array<Half, 4> bandedTexel(int x, int y, int width, int height)
{
    const std::array<float, 4> colour = bandedColour(x, y, width, height);
    return {halfFromFloat(colour[0]), halfFromFloat(colour[1]), halfFromFloat(colour[2]), halfFromFloat(colour[3])};
}

// Rows [first, end) of the picture, four halves a texel.
inline std::vector<Half> bandedRows(int width, int height, int first, int end)
{
    std::vector<Half> halves;
    halves.reserve(std::size_t(width) * std::size_t(end - first) * 4);
    for (int y = first; y < end; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<Half, 4> texel = bandedTexel(x, y, width, height);
            halves.insert(halves.end(), texel.begin(), texel.end());
        }
    return halves;
}

// The row band `band` of kBandCount ends before.
inline int bandEnd(int band, int height)
{
    return height * (band + 1) / kBandCount;
}
