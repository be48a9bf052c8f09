#pragma once

#include "CompareFigures.h"

#include <cstdint>
#include <optional>
#include <string>

// One channel of the file's values over a region: the extremes, mean and
// standard deviation of its finite values, and how many are not finite.
struct ValueStatistics {
    std::uint64_t finite = 0;
    std::uint64_t nan = 0;
    std::uint64_t positiveInfinity = 0;
    std::uint64_t negativeInfinity = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double standardDeviation = 0;  // of the population: over `finite` values
};

struct RegionStatistics {
    std::optional<TexelRect> region;  // cut to the picture; none: the whole picture
    std::uint64_t texels = 0;
    ValueStatistics channels[4];      // R, G, B, A
};

// Over `region` of `picture` (what lies outside it is left out), or the
// whole picture.
RegionStatistics regionStatistics(const RgbaHalves &picture, const std::optional<TexelRect> &region);

// One line a channel, each ending in a newline:
//   region X Y W H          (or "picture W H"), then "texels N"
//   R min V max V mean V std-dev V nan N inf N -inf N
// Values with six significant digits; a channel without a finite value reads
// "-" for each of its four figures.
std::string regionStatisticsText(const RegionStatistics &statistics);
