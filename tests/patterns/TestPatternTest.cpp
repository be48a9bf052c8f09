// The patterns' texels: which code each texel holds, in which channels, and
// that every code of a depth up to 10 bits survives the trip through a half
// float to a framebuffer of that depth.
#include "HalfValue.h"
#include "TestPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Renders patterns into half-float RGBA texels and checks them in memory, without a framebuffer.
// The usual path is renderPattern, then texelAt to widen one texel to floats, then codeOf to round
// a channel to a code that can be compared with the expected one. Specs that cannot be drawn must
// fail twice over, with a reason from patternProblem and with no pixels from renderPattern. The
// last test covers the text that describes a pattern.
struct Texel {
    float r, g, b, a;
};

// Rows follow each other without padding, four halves a texel: texel (2, 1) of a picture 3 wide
// starts at half (1 * 3 + 2) * 4 = 20. The coordinates are not checked, so callers must stay
// inside the picture.
Texel texelAt(const PatternPixels &pixels, int x, int y)
{
    const Half *t = &pixels.rgba[(std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)) * 4];
    return {halfValue(t[0]), halfValue(t[1]), halfValue(t[2]), halfValue(t[3])};
}

// The code a framebuffer of `bits` stores for the value.
int codeOf(float value, int bits)
{
    // Scales by the top code, not by the number of codes, so 1.0 gives 255 at 8 bits. Halfway
    // values round away from zero: 0.5 gives 127.5, hence 128.
    return static_cast<int>(std::lround(value * ((1 << bits) - 1)));
}

TEST(TestPattern, EveryCodeOfUpToTenBitsReachesAFramebufferOfItsDepthExactly)
{
    // Ten bits is as far as the quarter-level bound holds. Just below 1 halves lie 2^-11 apart, so
    // rounding to nearest misses by up to 2^-12, which is 1023 / 4096 = 0.2498 of a 10-bit level
    // but nearly half of an 11-bit one.
    for (int bits = 1; bits <= 10; ++bits) {
        RampSpec ramp;
        ramp.bits = bits;
        ramp.startCode = 0;
        ramp.endCode = (1 << bits) - 1;
        ramp.steps = 1 << bits;
        // One step per code and one column per step make the column number equal to the code,
        // which the loop below relies on.
        ramp.width = 1 << bits;
        ramp.height = 1;
        const PatternPixels pixels = renderPattern(customRamp(ramp));
        ASSERT_TRUE(pixels.rgba) << bits << " bits";
        for (int code = 0; code <= ramp.endCode; ++code) {
            const double value = texelAt(pixels, code, 0).r;
            // Within a quarter of a level, so that any rounding of the
            // framebuffer's conversion lands on the code.
            EXPECT_LT(std::abs(value * ramp.endCode - code), 0.25) << bits << " bits, code " << code;
        }
    }
}

TEST(TestPattern, FullRampHoldsEachTenBitCodeInOneColumnLeftToRight)
{
    const PatternPixels pixels = renderPattern(fullRamp());
    ASSERT_TRUE(pixels.rgba);
    ASSERT_EQ(pixels.width, 1024);
    ASSERT_GT(pixels.height, 0);
    for (int y : {0, pixels.height - 1})
        for (int x = 0; x < pixels.width; ++x) {
            const Texel t = texelAt(pixels, x, y);
            ASSERT_EQ(codeOf(t.r, 10), x) << "column " << x << ", row " << y;
            // Compares the floats themselves, not their codes, so even a difference too small to
            // change a code fails.
            ASSERT_EQ(t.g, t.r);
            ASSERT_EQ(t.b, t.r);
            ASSERT_EQ(t.a, 1.0f);
        }
}

TEST(TestPattern, NarrowRampHasSixteenEqualBandsOfConsecutiveCodes)
{
    // 0 and 1008 are the lowest and highest starts that fit: 1008 + 15 = 1023, the top 10-bit
    // code.
    for (int start : {512, 0, 1008}) {
        const PatternPixels pixels = renderPattern(narrowRamp(start));
        ASSERT_TRUE(pixels.rgba);
        ASSERT_EQ(pixels.width % 16, 0);
        const int band = pixels.width / 16;
        // Integer division numbers the bands. In a picture 512 wide a band is 32 columns, so
        // columns 0 to 31 hold the start code and column 32 the next one.
        for (int x = 0; x < pixels.width; ++x)
            ASSERT_EQ(codeOf(texelAt(pixels, x, pixels.height / 2).r, 10), start + x / band)
                << "start " << start << ", column " << x;
    }
    // One further and the sixteenth code would be 1009 + 15 = 1024, which 10 bits cannot hold.
    EXPECT_FALSE(patternProblem(narrowRamp(1009)).empty());
}

TEST(TestPattern, ChannelRampsLightOneChannelEachRedGreenBlueFromTheTop)
{
    const PatternPixels pixels = renderPattern(channelRamps());
    ASSERT_TRUE(pixels.rgba);
    ASSERT_EQ(pixels.height % 3, 0);
    const int stripe = pixels.height / 3;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const Texel t = texelAt(pixels, x, y);
            const float lit[3] = {t.r, t.g, t.b};
            for (int c = 0; c < 3; ++c) {
                // The stripe number doubles as the channel index. With stripes of 64 rows, row 70
                // gives 70 / 64 = 1, so green holds the column's code while red and blue hold 0.
                const int expected = c == y / stripe ? x : 0;
                ASSERT_EQ(codeOf(lit[c], 10), expected) << "row " << y << ", column " << x << ", channel " << c;
            }
            ASSERT_EQ(t.a, 1.0f);
        }
}

TEST(TestPattern, EightAgainstTenAlternatesBandsOfTheSameRampAtEachDepth)
{
    const PatternPixels pixels = renderPattern(eightAgainstTen());
    ASSERT_TRUE(pixels.rgba);
    bool tenBits = false;
    int bands = 0;
    for (int y = 0; y < pixels.height; ++y) {
        // Each row is classified by what it holds: 1024 distinct codes make it a 10-bit row, 256
        // codes that all sit on 8-bit levels an 8-bit one. A mixture of both fits neither and
        // fails.
        std::set<int> codes;
        bool onEightBitLevels = true;
        for (int x = 0; x < pixels.width; ++x) {
            const float v = texelAt(pixels, x, y).r;
            codes.insert(codeOf(v, 10));
            // The 0.1 leaves room for the half float's own error, at most 255 / 4096 = 0.06 of a
            // level, yet rejects most 10-bit codes: code 1 lies at 255 / 1023 = 0.25.
            onEightBitLevels = onEightBitLevels && std::abs(v * 255 - std::lround(v * 255)) < 0.1;
            // Either way the picture is the ramp: never more than half an
            // 8-bit level from the 10-bit code of the column, give or take the
            // quarter code a half float may miss by.
            ASSERT_LE(std::abs(v * 1023 - x), 1023.0 / 255 / 2 + 0.25) << "row " << y << ", column " << x;
        }
        const bool rowTenBits = codes.size() == 1024;
        ASSERT_TRUE(rowTenBits || (onEightBitLevels && codes.size() == 256)) << "row " << y;
        // Row 0 opens the first band because there is no row above to compare with. After that a
        // band begins wherever the depth changes.
        if (y == 0 || rowTenBits != tenBits)
            ++bands;
        EXPECT_TRUE(y > 0 || rowTenBits) << "the first band is at 10 bits";
        tenBits = rowTenBits;
    }
    // Bands alternate from 10 bits, so four of them show each depth at least twice.
    EXPECT_GE(bands, 4);
}

TEST(TestPattern, CustomRampFollowsItsSettings)
{
    RampSpec ramp;
    // The ramp runs downwards and includes both ends, so five steps leave four gaps: (200 - 100) /
    // 4 = 25.
    ramp.startCode = 200;
    ramp.endCode = 100;
    ramp.steps = 5;
    ramp.bits = 8;
    ramp.orientation = RampOrientation::Vertical;
    ramp.channels = kRampRed | kRampBlue;
    ramp.width = 3;
    ramp.height = 10;
    const PatternPixels pixels = renderPattern(customRamp(ramp));
    ASSERT_TRUE(pixels.rgba);
    ASSERT_EQ(pixels.width, 3);
    ASSERT_EQ(pixels.height, 10);
    // Five bands of two rows each, from 200 down to 100 in steps of 25.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x) {
            const Texel t = texelAt(pixels, x, y);
            EXPECT_EQ(codeOf(t.r, 8), 200 - 25 * (y / 2)) << "row " << y;
            EXPECT_EQ(t.b, t.r);
            EXPECT_EQ(t.g, 0.0f);
            EXPECT_EQ(t.a, 1.0f);
        }
}

TEST(TestPattern, RampsThatCannotBeMadeAreRefusedWithAReason)
{
    // Each case edits a default RampSpec, and some fail only because of the defaults they leave
    // alone: bits = 8 by itself is refused for an end code above 255, width = 512 for having more
    // steps than columns. Changing the defaults can therefore undo a case.
    const auto with = [](auto edit) {
        RampSpec ramp;
        edit(ramp);
        return customRamp(ramp);
    };
    const struct {
        const char *what;
        TestPattern pattern;
    } cases[] = {
        {"no bits", with([](RampSpec &r) { r.bits = 0; })},
        {"too many bits", with([](RampSpec &r) { r.bits = 17; })},
        {"a code beyond the depth", with([](RampSpec &r) { r.bits = 8; })},
        {"a negative code", with([](RampSpec &r) { r.startCode = -1; })},
        {"more steps than codes", with([](RampSpec &r) { r.endCode = 9; r.steps = 11; })},
        {"more steps than texels", with([](RampSpec &r) { r.width = 512; })},
        {"one step for two codes", with([](RampSpec &r) { r.endCode = 1; r.steps = 1; })},
        {"no steps", with([](RampSpec &r) { r.steps = 0; })},
        {"no channel", with([](RampSpec &r) { r.channels = 0; })},
        {"an empty size", with([](RampSpec &r) { r.height = 0; })},
        {"a side beyond the limit", with([](RampSpec &r) { r.height = kMaxPatternSide + 1; })},
        {"too many texels", with([](RampSpec &r) { r.width = 8192; r.height = 8192; })},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(patternProblem(c.pattern).empty()) << c.what;
        EXPECT_FALSE(renderPattern(c.pattern).rgba) << c.what;
    }
    // The reverse check: an empty string means the pattern can be drawn, so the ready-made
    // patterns must give exactly that.
    for (const TestPattern &good : {fullRamp(), narrowRamp(), channelRamps(), eightAgainstTen()})
        EXPECT_EQ(patternProblem(good), "") << patternTitle(good.kind);
}

TEST(TestPattern, DescriptionNamesThePatternAndItsSettings)
{
    EXPECT_EQ(patternDescription(narrowRamp(300)),
              "Pattern: Narrow Ramp\nCodes: 300 to 315 of 10 bits, 16 steps\nOrientation: horizontal\n"
              "Channels: RGB\nSize: 512 x 128");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // first line and leaves the rest free to change.
    EXPECT_EQ(patternDescription(fullRamp()).rfind("Pattern: Full Ramp\n", 0), 0u);
    EXPECT_EQ(patternDescription(channelRamps()).rfind("Pattern: Red, Green and Blue Ramps\n", 0), 0u);
    EXPECT_EQ(patternDescription(eightAgainstTen()).rfind("Pattern: 8 against 10 bits\n", 0), 0u);
}

} // namespace
