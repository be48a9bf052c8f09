/*
 * Checks, on hand-made lists of traits and without GL, what pixelFormatFor asks for at a given
 * channel depth and which list index chooseFramebuffer returns for that request, or -1 when no
 * entry will do. config() builds the entries, and the tests vary single fields or the order of the
 * list around it.
 */
#include "PixelFormat.h"

#include <gtest/gtest.h>

namespace {

// Leaves slow, stencilBits and samples as FramebufferTraits sets them, so a test that cares about
// one of them sets it on the result.
FramebufferTraits config(int rgb, int alpha, int depth, int visualDepth)
{
    FramebufferTraits t;
    t.rgba = t.drawsToWindow = t.hasVisual = t.doubleBuffer = true;
    t.redBits = t.greenBits = t.blueBits = rgb;
    t.alphaBits = alpha;
    t.depthBits = depth;
    t.visualDepth = visualDepth;
    return t;
}

TEST(PixelFormat, RequestsTwoAlphaBitsOnlyForTenBitChannels)
{
    // The 12-bit row gets 8 alpha bits again: two bits belong to exactly ten, not to ten and
    // above.
    const struct { int bits, alpha; } cases[] = {{10, 2}, {8, 8}, {5, 8}, {12, 8}};
    for (const auto &c : cases) {
        const PixelFormatRequest r = pixelFormatFor(c.bits);
        EXPECT_EQ(r.redBits, c.bits);
        EXPECT_EQ(r.greenBits, c.bits);
        EXPECT_EQ(r.blueBits, c.bits);
        EXPECT_EQ(r.alphaBits, c.alpha) << c.bits;
        EXPECT_EQ(r.depthBits, 24);
        EXPECT_TRUE(r.doubleBuffer);
    }
}

// The server's own order puts deeper configs first; an 8-bit request must
// still land on 8 bits.
TEST(PixelFormat, ColourSizesMustMatchExactly)
{
    const std::vector<FramebufferTraits> depth30Server = {
        config(10, 2, 24, 30), config(10, 2, 24, 30), config(8, 8, 24, 32), config(8, 0, 24, 24)};
    // Entries 0 and 1 are equal and the earlier one wins. The 8-bit request passes over both and
    // takes entry 2, since entry 3 has no alpha.
    EXPECT_EQ(chooseFramebuffer(depth30Server, pixelFormatFor(10)), 0);
    EXPECT_EQ(chooseFramebuffer(depth30Server, pixelFormatFor(8)), 2);

    const std::vector<FramebufferTraits> depth24Server = {config(8, 8, 24, 32), config(8, 0, 24, 24)};
    EXPECT_EQ(chooseFramebuffer(depth24Server, pixelFormatFor(10)), -1);
    EXPECT_EQ(chooseFramebuffer(depth24Server, pixelFormatFor(8)), 0);
    EXPECT_EQ(chooseFramebuffer({}, pixelFormatFor(8)), -1);
}

TEST(PixelFormat, RefusesConfigsThatCannotServeAWindowPane)
{
    const struct {
        const char *what;
        void (*spoil)(FramebufferTraits &);
    } cases[] = {
        {"colour index", [](FramebufferTraits &t) { t.rgba = false; }},
        {"no window", [](FramebufferTraits &t) { t.drawsToWindow = false; }},
        {"no visual", [](FramebufferTraits &t) { t.hasVisual = false; }},
        {"single buffered", [](FramebufferTraits &t) { t.doubleBuffer = false; }},
        {"too little alpha", [](FramebufferTraits &t) { t.alphaBits = 1; }},
        {"shallow depth buffer", [](FramebufferTraits &t) { t.depthBits = 16; }},
        {"one channel off", [](FramebufferTraits &t) { t.greenBits = 8; }},
    };
    for (const auto &c : cases) {
        // The test above shows this config accepted for ten bits, so the one spoilt field alone
        // accounts for the -1.
        FramebufferTraits t = config(10, 2, 24, 30);
        c.spoil(t);
        EXPECT_EQ(chooseFramebuffer({t}, pixelFormatFor(10)), -1) << c.what;
    }
}

TEST(PixelFormat, PrefersTheLeanestHonestConfig)
{
    FramebufferTraits slow = config(8, 8, 24, 32);
    slow.slow = true;
    FramebufferTraits stencil = config(8, 8, 24, 32);
    stencil.stencilBits = 8;
    FramebufferTraits multisampled = config(8, 8, 24, 32);
    multisampled.samples = 4;
    const FramebufferTraits deepDepth = config(8, 8, 32, 32);
    const FramebufferTraits lean = config(8, 8, 24, 32);
    // The lean config stands last, so list order cannot be what picks it.
    EXPECT_EQ(chooseFramebuffer({slow, stencil, multisampled, deepDepth, lean}, pixelFormatFor(8)), 4);
    // Unneeded stencil bits count for less than slowness, yet a slow config is still taken when it
    // is alone.
    EXPECT_EQ(chooseFramebuffer({slow, stencil}, pixelFormatFor(8)), 1);
    EXPECT_EQ(chooseFramebuffer({slow}, pixelFormatFor(8)), 0);
}

} // namespace
