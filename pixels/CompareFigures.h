#pragma once

#include "HalfFloat.h"

#include <cstdint>
#include <optional>
#include <string>

// A picture as the decoder hands it over and the texture keeps it: four
// halves a texel (R, G, B, A), rows one after another from the top, no gaps.
struct RgbaHalves {
    int width = 0;
    int height = 0;
    const Half *texels = nullptr;
};

// Texels counted from the top-left texel: `width` across from column `x`,
// `height` down from row `y`.
struct TexelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The error of one channel of the picture (A) against its reference (B),
// over the components that are finite in both.
struct ChannelFigures {
    std::uint64_t counted = 0;    // finite in both pictures
    std::uint64_t nan = 0;        // NaN in either
    std::uint64_t infinite = 0;   // infinite in either, NaN in neither
    // NaN when nothing was counted.
    double meanError = 0;         // of A - B
    double meanAbsoluteError = 0;
    double rmse = 0;
    double psnr = 0;              // peak 1.0; +infinity when A and B are equal
    double maxAbsoluteError = 0;
    // Where the largest error first occurs, row by row from the top-left;
    // -1 when nothing was counted.
    int maxX = -1;
    int maxY = -1;
};

// Two pictures laid with their top-left texels together, compared over
// their overlap or a region of it.
struct CompareFigures {
    int width = 0;  // the overlap
    int height = 0;
    int referenceWidth = 0;
    int referenceHeight = 0;
    std::optional<TexelRect> region;  // the region asked for, cut to the overlap
    ChannelFigures channels[4];       // R, G, B, A
    // Texels whose R, G or B differ once clamped to 0..1 and rounded to a
    // code of 1023, or of 255: what a 10-bit and an 8-bit pane can tell
    // apart. NaN and -infinity count as 0, +infinity as 1, as both panes
    // draw them.
    std::uint64_t differing10Bit = 0;
    std::uint64_t differing8Bit = 0;
};

// The figures of `picture` against `reference` over their overlap, or over
// `region` of it (texels of the region outside the overlap are left out).
CompareFigures compareFigures(const RgbaHalves &picture, const RgbaHalves &reference,
                              const std::optional<TexelRect> &region = std::nullopt);

// The figures as the report prints them and Copy puts them on the
// clipboard, one line each, every line ending in a newline:
//   size W H reference W2 H2
//   region X Y W H                 (only for a region)
//   R mean-error E mean-absolute-error E rmse E psnr P max-absolute-error E at X Y
//   G ..., B ..., A ...
//   texels-differing-10-bit N
//   texels-differing-8-bit N
// Errors have six decimals, the PSNR two ("inf" for equal channels). A
// channel with NaN or infinite components ends in "nan N" and "infinite N",
// each only where N is not 0; one with no finite component at all reads
// "nan" for each figure and "at - -".
std::string compareFiguresText(const CompareFigures &figures);

// Whether a channel's largest error is above `threshold`.
bool exceedsThreshold(const CompareFigures &figures, double threshold);
