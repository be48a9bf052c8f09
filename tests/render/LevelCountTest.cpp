// Counting the levels a pane shows: distinct codes, lowest and highest, per channel.
#include "LevelCount.h"

#include <gtest/gtest.h>

namespace {

// Gives countLevels small hand-made reads and checks the pixel count and, for each channel, the
// distinct codes with their lowest and highest. The channels are counted independently: red below
// holds 0, 0, 3, 1023, 3, which makes three distinct codes from 0 to 1023.
TEST(LevelCount, CountsDistinctCodesAndTheirRangePerChannel)
{
    PaneCodes read;
    read.bits = 10;
    read.codes = {{0, 512, 1023}, {0, 514, 1023}, {3, 512, 1023}, {1023, 600, 1023}, {3, 514, 1022}};
    const PaneLevels levels = countLevels(read);
    EXPECT_EQ(levels.bits, 10);
    EXPECT_EQ(levels.pixels, 5u);
    const struct {
        int distinct, min, max;
    } want[] = {{3, 0, 1023}, {3, 512, 600}, {2, 1022, 1023}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(levels.channels[c].distinct, want[c].distinct) << "channel " << c;
        EXPECT_EQ(levels.channels[c].min, want[c].min) << "channel " << c;
        EXPECT_EQ(levels.channels[c].max, want[c].max) << "channel " << c;
    }
}

TEST(LevelCount, EmptyAndUnreadableReadsCountNothing)
{
    // No codes are added, so the result must be zeros whatever the depth, including 0 and 40,
    // which is wider than a 32-bit int.
    for (int bits : {0, 8, 10, 40}) {
        PaneCodes read;
        read.bits = bits;
        const PaneLevels levels = countLevels(read);
        EXPECT_EQ(levels.pixels, 0u);
        for (const ChannelLevels &c : levels.channels) {
            EXPECT_EQ(c.distinct, 0);
            EXPECT_EQ(c.min, 0);
            EXPECT_EQ(c.max, 0);
        }
    }
}

TEST(LevelCount, ARampOfEveryEightBitCodeHasAllOfThem)
{
    PaneCodes read;
    read.bits = 8;
    // Codes arrive from high to low, so the minimum comes last. Halving maps pairs such as 254 and
    // 255 to 127, leaving 128 distinct codes in green.
    for (int v = 255; v >= 0; --v)
        read.codes.push_back({v, v / 2, 7});
    const PaneLevels levels = countLevels(read);
    EXPECT_EQ(levels.channels[0].distinct, 256);
    EXPECT_EQ(levels.channels[1].distinct, 128);
    EXPECT_EQ(levels.channels[1].max, 127);
    EXPECT_EQ(levels.channels[2].distinct, 1);
    EXPECT_EQ(levels.channels[2].min, 7);
}

} // namespace
