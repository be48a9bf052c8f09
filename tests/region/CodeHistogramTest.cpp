// The bins of a pane's codes, their CSV text and the luminance of a code.
#include "CodeHistogram.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeHistogram, CountsEachCodeInItsBin)
{
    const std::vector<std::uint64_t> bins = codeHistogram({0, 3, 3, 1023, 3, 1024, -1}, 1024);
    ASSERT_EQ(bins.size(), 1024u);
    EXPECT_EQ(bins[0], 1u);
    EXPECT_EQ(bins[3], 3u);
    EXPECT_EQ(bins[1023], 1u);
    // 1024 and -1 lie outside the bins.
    std::uint64_t total = 0;
    for (std::uint64_t count : bins)
        total += count;
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(histogramCsv(codeHistogram({1, 1}, 2), codeHistogram({0}, 1)),
              "pane,code,count\nleft,0,0\nleft,1,2\nright,0,1\n");
}

TEST(CodeHistogram, LuminanceWeighsTheChannelsAsRec709)
{
    EXPECT_EQ(luminanceCode(1023, 1023, 1023), 1023);
    EXPECT_EQ(luminanceCode(1000, 0, 0), 213);
    EXPECT_EQ(luminanceCode(0, 1000, 0), 715);
    EXPECT_EQ(luminanceCode(0, 0, 1000), 72);
    EXPECT_EQ(luminanceCode(0, 0, 0), 0);
}

} // namespace
