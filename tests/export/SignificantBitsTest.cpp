// The 16-bit samples of a pane's file and the mark that says how many of
// their bits are the pane's.
#include "PngSignificantBits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SignificantBits, CodesWidenByRepeatingTheirTopBits)
{
    const struct {
        int code;
        int bits;
        int wide;
    } cases[] = {
        {0, 10, 0},          {1, 10, 64},          {512, 10, 32800},
        {1023, 10, 65535},   {0x2aa, 10, 0xaaaa},  {255, 8, 65535},
        {128, 8, 0x8080},    {1, 1, 65535},        {5, 3, 0xb6db},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " of " + std::to_string(c.bits) + " bits");
        EXPECT_EQ(widenedCode(c.code, c.bits), c.wide);
    }
    // Every 10-bit code: (c << 6) | (c >> 4), rising, and back by >> 6.
    for (int c = 0; c < 1024; ++c) {
        ASSERT_EQ(widenedCode(c, 10), (c << 6) | (c >> 4));
        ASSERT_EQ(widenedCode(c, 10) >> 6, c);
    }
}

TEST(SignificantBits, TheMarkFollowsTheHeaderWithItsChecksum)
{
    // A signature and a 1 x 1 16-bit RGB header; the rest does not matter.
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string header("\0\0\0\x0dIHDR\0\0\0\1\0\0\0\1\x10\x02\0\0\0\x12\x34\x56\x78", 25);
    const std::string rest("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    std::string png = signature + header + rest;
    ASSERT_TRUE(markSignificantBits(png, 10));
    // The checksum as libpng's readers accept it.
    EXPECT_EQ(png, signature + header + std::string("\0\0\0\3sBIT\n\n\n\x04\x5d\x98\x20", 15) + rest);

    for (std::string bad : {std::string("GIF89a") + header, signature + rest + header, signature}) {
        const std::string before = bad;
        EXPECT_FALSE(markSignificantBits(bad, 10));
        EXPECT_EQ(bad, before);
    }
}

} // namespace
