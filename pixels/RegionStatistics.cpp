/*
 * Gathers per-channel figures over a rectangle of half-float texels and prints them as text. One
 * pass over the rows feeds four accumulators, which sort out NaN and infinities before the running
 * mean sees them; the deviation is worked out only when a result is asked for.
 */
#include "RegionStatistics.h"

#include "HalfFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Running sums in double, with the mean taken out as it goes (Welford), so a
// large region of similar values keeps its small deviation.
struct Accumulator {
    ValueStatistics figures;
    double m2 = 0;

    void add(double v)
    {
        // One NaN or infinity would spoil the mean and m2 for good, so these are counted and go no
        // further.
        if (std::isnan(v)) {
            ++figures.nan;
            return;
        }
        if (std::isinf(v)) {
            ++(v > 0 ? figures.positiveInfinity : figures.negativeInfinity);
            return;
        }
        ValueStatistics &f = figures;
        // The first finite value replaces the initial 0, which would otherwise pass for an
        // extreme; hence the count goes up only afterwards.
        f.min = f.finite ? std::min(f.min, v) : v;
        f.max = f.finite ? std::max(f.max, v) : v;
        ++f.finite;
        // The product needs the distance to the mean both before and after its update. For 2 then
        // 4, the second step has delta 2, mean 3 and m2 = 2 * 1 = 2, so the deviation is sqrt(2 /
        // 2) = 1.
        const double delta = v - f.mean;
        f.mean += delta / double(f.finite);
        m2 += delta * (v - f.mean);
    }

    ValueStatistics result() const
    {
        ValueStatistics f = figures;
        f.standardDeviation = f.finite ? std::sqrt(std::max(0.0, m2 / double(f.finite))) : 0.0;
        return f;
    }
};

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

} // namespace

RegionStatistics regionStatistics(const RgbaHalves &picture, const std::optional<TexelRect> &region)
{
    RegionStatistics statistics;
    TexelRect area{0, 0, picture.width, picture.height};
    if (region) {
        // Both edges are cut before the size is taken: x -2 with width 5 keeps columns 0 to 2. A
        // region wholly outside ends with a size of 0, so the loops do not run and every count
        // stays 0.
        const int left = std::max(region->x, 0);
        const int top = std::max(region->y, 0);
        const int right = std::min(region->x + region->width, picture.width);
        const int bottom = std::min(region->y + region->height, picture.height);
        area = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
        statistics.region = area;
    }
    Accumulator channels[4];
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            // Rows follow one another without gaps, four halves a texel; widening before the
            // multiplication keeps large pictures from overflowing int.
            const Half *texel = picture.texels + (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
                channels[c].add(floatFromHalf(texel[c]));
        }
    statistics.texels = std::uint64_t(area.width) * std::uint64_t(area.height);
    for (int c = 0; c < 4; ++c)
        statistics.channels[c] = channels[c].result();
    return statistics;
}

std::string regionStatisticsText(const RegionStatistics &statistics)
{
    std::string text;
    if (statistics.region)
        text = "region " + std::to_string(statistics.region->x) + " " + std::to_string(statistics.region->y) + " "
             + std::to_string(statistics.region->width) + " " + std::to_string(statistics.region->height);
    else
        text = "picture";
    text += " texels " + std::to_string(statistics.texels) + "\n";
    const char names[] = {'R', 'G', 'B', 'A'};
    for (int c = 0; c < 4; ++c) {
        const ValueStatistics &f = statistics.channels[c];
        // Without finite values the stored zeros mean nothing, so a dash stands in for them.
        const auto figure = [&f](double v) { return f.finite ? number(v) : std::string("-"); };
        text += std::string(1, names[c]) + " min " + figure(f.min) + " max " + figure(f.max) + " mean "
              + figure(f.mean) + " std-dev " + figure(f.standardDeviation) + " nan " + std::to_string(f.nan)
              + " inf " + std::to_string(f.positiveInfinity) + " -inf " + std::to_string(f.negativeInfinity) + "\n";
    }
    return text;
}
