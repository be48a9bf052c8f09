// Which file code a texel's half comes from: every 8- and 16-bit code is
// turned into a half the way the decoder hands it over, and the code read
// back from that half is the code itself exactly when no other code gives
// the same half, and otherwise no code at all, with the nearest one among
// those that share the half.
#include "NormalisedCode.h"
#include "HalfValue.h"
#include "RgbaHalf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// The halves the decoder makes of every code of one size, through one row
// of a grey picture, and how many codes share each half.
template <typename Code>
std::vector<Half> halvesOfEveryCode(unsigned type, std::map<Half, int> &sharing)
{
    std::vector<Code> codes;
    for (std::uint32_t c = 0; c <= Code(~Code(0)); ++c)
        codes.push_back(static_cast<Code>(c));
    const RgbaHalfRows rows(PixelUpload{int(codes.size()), 1, codes.data(), Pixels::kFormatLuminance, type});
    EXPECT_TRUE(rows.valid());
    std::vector<Half> rgba(codes.size() * 4);
    rows.convertRow(0, rgba.data());
    std::vector<Half> grey;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        grey.push_back(rgba[4 * i + 1]);
        ++sharing[rgba[4 * i + 1]];
    }
    return grey;
}

TEST(CodeBehindHalf, NamesACodeExactlyWhenItsHalfIsItsOwn)
{
    std::map<Half, int> sharing8;
    std::map<Half, int> sharing16;
    const std::vector<Half> halves8 = halvesOfEveryCode<std::uint8_t>(Pixels::kTypeUnsignedByte, sharing8);
    const std::vector<Half> halves16 = halvesOfEveryCode<std::uint16_t>(Pixels::kTypeUnsignedShort, sharing16);
    const struct {
        int bits;
        const std::vector<Half> &halves;
        const std::map<Half, int> &sharing;
    } tables[] = {{8, halves8, sharing8}, {16, halves16, sharing16}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.bits);
        int exact = 0;
        for (std::uint32_t code = 0; code < t.halves.size(); ++code) {
            const float value = halfValue(t.halves[code]);
            const std::optional<std::uint32_t> read = codeBehindHalf(value, t.bits);
            const std::uint32_t nearest = nearestCode(value, t.bits);
            if (t.sharing.at(t.halves[code]) == 1) {
                ASSERT_TRUE(read) << "code " << code;
                ASSERT_EQ(*read, code);
                ++exact;
            } else {
                ASSERT_FALSE(read) << "code " << code << " shares its half";
                // The nearest of the codes that share the half.
                ASSERT_EQ(t.halves[nearest], t.halves[code]) << "code " << code << ", nearest " << nearest;
            }
        }
        // Every 8-bit code; the 16-bit ones from 0 to 2048, where a half's
        // step is no wider than a code's.
        EXPECT_EQ(exact, t.bits == 8 ? 256 : 2049);
    }
    // The one the readout of a mid-grey 16-bit file meets: a half there is
    // 32 codes wide.
    EXPECT_FALSE(codeBehindHalf(halfValue(halves16[33025]), 16));
    EXPECT_EQ(sharing16.at(halves16[33025]), 32);
}

TEST(CodeBehindHalf, ThirtyTwoBitCodesAreNearestOnlyAndOtherSizesHaveNone)
{
    EXPECT_FALSE(codeBehindHalf(0.0f, 10));
    EXPECT_FALSE(codeBehindHalf(0.5f, 0));
    // 32-bit codes: even the smallest half above 0 stands for thousands.
    EXPECT_FALSE(codeBehindHalf(0.0f, 32));
    EXPECT_FALSE(codeBehindHalf(0.25f, 32));
    EXPECT_EQ(nearestCode(0.25f, 32), 1073741824u);
    EXPECT_EQ(nearestCode(1.0f, 32), 4294967295u);
    EXPECT_EQ(nearestCode(-0.5f, 16), 0u);
    EXPECT_EQ(nearestCode(1.5f, 16), 65535u);
}

} // namespace
