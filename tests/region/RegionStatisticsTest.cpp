// The statistics of the file's values over a region, against their
// formulas, on a picture the test makes.
#include "HalfFloat.h"
#include "RegionStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Red: the texel's number / 8; green: 1 - red; blue: NaN, +inf and -inf in
// the second column, 0.25 elsewhere; alpha 1.
std::vector<Half> picture()
{
    std::vector<Half> halves;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float r = float(y * kWidth + x) / 8.0f;
            const float blues[] = {nan, inf, -inf};
            const float b = x == 1 ? blues[y] : 0.25f;
            for (float v : {r, 1.0f - r, b, 1.0f})
                halves.push_back(halfFromFloat(v));
        }
    return halves;
}

// The population's figures of `values`, straight from their definitions.
void expectFigures(const ValueStatistics &got, const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / double(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    EXPECT_EQ(got.finite, values.size());
    EXPECT_DOUBLE_EQ(got.min, *std::min_element(values.begin(), values.end()));
    EXPECT_DOUBLE_EQ(got.max, *std::max_element(values.begin(), values.end()));
    EXPECT_NEAR(got.mean, mean, 1e-12);
    EXPECT_NEAR(got.standardDeviation, std::sqrt(squares / double(values.size())), 1e-12);
}

TEST(RegionStatistics, FiguresFollowTheirFormulasOverARegionAndThePicture)
{
    const std::vector<Half> halves = picture();
    const RgbaHalves rgba{kWidth, kHeight, halves.data()};

    // Columns 1 and 2 of rows 1 and 2: texels 5, 6, 9 and 10.
    const RegionStatistics region = regionStatistics(rgba, TexelRect{1, 1, 2, 2});
    ASSERT_TRUE(region.region);
    EXPECT_EQ(region.texels, 4u);
    expectFigures(region.channels[0], {5 / 8.0, 6 / 8.0, 9 / 8.0, 10 / 8.0});
    expectFigures(region.channels[1], {1 - 5 / 8.0, 1 - 6 / 8.0, 1 - 9 / 8.0, 1 - 10 / 8.0});
    // Column 1 holds +inf in row 1 and -inf in row 2: counted, not averaged.
    expectFigures(region.channels[2], {0.25, 0.25});
    EXPECT_EQ(region.channels[2].positiveInfinity, 1u);
    EXPECT_EQ(region.channels[2].negativeInfinity, 1u);
    EXPECT_EQ(region.channels[2].nan, 0u);

    const RegionStatistics whole = regionStatistics(rgba, std::nullopt);
    EXPECT_FALSE(whole.region);
    EXPECT_EQ(whole.texels, 12u);
    std::vector<double> reds;
    for (int i = 0; i < 12; ++i)
        reds.push_back(i / 8.0);
    expectFigures(whole.channels[0], reds);
    EXPECT_EQ(whole.channels[2].nan, 1u);
    EXPECT_EQ(whole.channels[2].finite, 9u);
    expectFigures(whole.channels[3], std::vector<double>(12, 1.0));
    EXPECT_EQ(whole.channels[3].standardDeviation, 0.0);
}

TEST(RegionStatistics, ARegionIsCutToThePicture)
{
    const std::vector<Half> halves = picture();
    const RgbaHalves rgba{kWidth, kHeight, halves.data()};
    const RegionStatistics cut = regionStatistics(rgba, TexelRect{2, -5, 10, 7});
    ASSERT_TRUE(cut.region);
    EXPECT_EQ(cut.region->x, 2);
    EXPECT_EQ(cut.region->y, 0);
    EXPECT_EQ(cut.region->width, 2);
    EXPECT_EQ(cut.region->height, 2);
    expectFigures(cut.channels[0], {2 / 8.0, 3 / 8.0, 6 / 8.0, 7 / 8.0});

    const RegionStatistics outside = regionStatistics(rgba, TexelRect{9, 9, 3, 3});
    EXPECT_EQ(outside.texels, 0u);
    EXPECT_EQ(outside.channels[0].finite, 0u);
}

TEST(RegionStatistics, TextOneLineAChannel)
{
    const std::vector<Half> halves = picture();
    const RgbaHalves rgba{kWidth, kHeight, halves.data()};
    EXPECT_EQ(regionStatisticsText(regionStatistics(rgba, TexelRect{1, 0, 1, 3})),
              "region 1 0 1 3 texels 3\n"
              "R min 0.125 max 1.125 mean 0.625 std-dev 0.408248 nan 0 inf 0 -inf 0\n"
              "G min -0.125 max 0.875 mean 0.375 std-dev 0.408248 nan 0 inf 0 -inf 0\n"
              "B min - max - mean - std-dev - nan 1 inf 1 -inf 1\n"
              "A min 1 max 1 mean 1 std-dev 0 nan 0 inf 0 -inf 0\n");
    EXPECT_EQ(regionStatisticsText(regionStatistics(rgba, std::nullopt)).substr(0, 17), "picture texels 12");
}

} // namespace
