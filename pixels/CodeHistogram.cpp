/*
 * Counts how often each code occurs, weighs three channel codes into one luminance code, and
 * writes two histograms as CSV.
 */
#include "CodeHistogram.h"

#include <cmath>

std::vector<std::uint64_t> codeHistogram(const std::vector<int> &codes, int bins)
{
    // A bin count of zero or less gives an empty histogram.
    std::vector<std::uint64_t> counts(bins > 0 ? std::size_t(bins) : 0, 0);
    for (const int code : codes)
        if (code >= 0 && code < bins)
            ++counts[std::size_t(code)];
    return counts;
}

int luminanceCode(int r, int g, int b)
{
    // The weights add up to 1, so a grey keeps its code: 1023, 1023, 1023 gives 1023.
    return int(std::lround(0.2126 * r + 0.7152 * g + 0.0722 * b));
}

std::string histogramCsv(const std::vector<std::uint64_t> &left, const std::vector<std::uint64_t> &right)
{
    std::string csv = "pane,code,count\n";
    const auto bins = [&csv](const char *pane, const std::vector<std::uint64_t> &counts) {
        for (std::size_t code = 0; code < counts.size(); ++code)
            csv += std::string(pane) + "," + std::to_string(code) + "," + std::to_string(counts[code]) + "\n";
    };
    bins("left", left);
    bins("right", right);
    return csv;
}
