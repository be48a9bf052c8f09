// A half's value as the figures read it: exact for every half, special
// values kept.
#include "HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(FloatFromHalf, GivesEachHalfItsExactValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        Half half;
        float value;
    } cases[] = {
        {0x0000, 0.0f},
        {0x3c00, 1.0f},
        {0xc000, -2.0f},
        {0x0001, std::ldexp(1.0f, -24)},         // the smallest subnormal
        {0x03ff, 1023 * std::ldexp(1.0f, -24)},  // the largest subnormal
        {0x0400, std::ldexp(1.0f, -14)},         // the smallest normal
        {0x1401, 1025 * std::ldexp(1.0f, -20)},  // the half nearest 1/1023
        {0x7bff, 65504.0f},
        {0x7c00, inf},
        {0xfc00, -inf},
    };
    for (const auto &c : cases)
        EXPECT_EQ(floatFromHalf(c.half), c.value) << std::hex << c.half;
    EXPECT_TRUE(std::signbit(floatFromHalf(0x8000)));
    EXPECT_TRUE(std::isnan(floatFromHalf(0x7e00)));
    EXPECT_TRUE(std::isnan(floatFromHalf(0x7c01)));
}

TEST(FloatFromHalf, ComesBackToTheSameHalfForEveryHalf)
{
    for (unsigned h = 0; h <= 0xffffu; ++h) {
        const Half half = static_cast<Half>(h);
        const float value = floatFromHalf(half);
        if ((h & 0x7c00u) == 0x7c00u && (h & 0x3ffu) != 0)
            ASSERT_TRUE(std::isnan(value)) << std::hex << h;
        else
            ASSERT_EQ(halfFromFloat(value), half) << std::hex << h;
    }
}

} // namespace
