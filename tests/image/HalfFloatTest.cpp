// The half floats the decoder hands over: the rounding itself, whichever way
// the CPU does it, and palette pictures read through their palette with the
// colours DevIL's own conversion gave them.
#include "HalfFloat.h"
#include "ResultHandover.h"
#include "LoaderTest.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(HalfFromFloat, RoundsToNearestEvenAndKeepsSpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        Half half;
    } cases[] = {
        {0.0f, 0x0000},          {-0.0f, 0x8000},           {1.0f, 0x3c00},         {0.5f, 0x3800},
        {-2.0f, 0xc000},         {65504.0f, 0x7bff},        {-65504.0f, 0xfbff},
        {floatOf(0x33800000), 0x0001},  // 2^-24, the smallest subnormal
        {floatOf(0x33000000), 0x0000},  // 2^-25: a tie, to even (zero)
        {floatOf(0x33c00000), 0x0002},  // 3 * 2^-25: a tie, to even (two)
        {floatOf(0x38800000), 0x0400},  // 2^-14, the smallest normal
        {1.0f + 1.0f / 2048.0f, 0x3c00},         // a tie, to even
        {1.0f + 3.0f / 2048.0f, 0x3c02},         // a tie, to even
        {1.0f + 1.0f / 2048.0f + 1e-7f, 0x3c01}, // just above the tie
        // Finite values beyond the half range are clamped, not made infinite.
        {65519.0f, 0x7bff}, {65520.0f, 0x7bff}, {1.0e10f, 0x7bff}, {-3.0e38f, 0xfbff},
        {inf, 0x7c00}, {-inf, 0xfc00},
        {floatOf(0x7fc00000), 0x7e00}, {floatOf(0xffc00000), 0xfe00}, {floatOf(0x7f802000), 0x7e01},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(halfFromFloat(c.value), c.half) << std::hexfloat << c.value;
        Half bulk = 0;
        halvesFromFloats(&c.value, &bulk, 1);
        EXPECT_EQ(bulk, c.half) << std::hexfloat << c.value;
    }
}

// The bulk conversion uses the CPU's instructions in blocks of eight and the
// plain code for the rest: both must give the same bits everywhere.
TEST(HalfFromFloat, BulkAndSingleAgreeAcrossTheWholeFloatRange)
{
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
        values.push_back(floatOf(static_cast<std::uint32_t>(bits)));
    std::vector<Half> bulk(values.size());
    halvesFromFloats(values.data(), bulk.data(), values.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size() && mismatches < 10; ++i) {
        if (bulk[i] != halfFromFloat(values[i])) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "float bits 0x" << (i * 4093) << ": bulk 0x" << bulk[i] << " single 0x"
                          << halfFromFloat(values[i]);
        }
    }
}

class PaletteHandOver : public LoaderTest {};

std::vector<Half> handedOverRows(const HandOverImage &image)
{
    std::vector<Half> halves(std::size_t(image.rows.width()) * image.rows.height() * 4);
    for (int y = 0; y < image.rows.height(); ++y)
        image.rows.convertRow(y, halves.data() + std::size_t(y) * image.rows.width() * 4);
    return halves;
}

// Each palette layout DevIL knows, read straight from the palette, against
// DevIL's own conversion of the same picture to RGBA floats (what the
// viewer uploaded before), rounded to halves.
TEST_F(PaletteHandOver, ReadsTheColoursDevilsConversionGave)
{
    const struct {
        ILenum type;
        int bytesPerEntry;
        const char *name;
    } palettes[] = {
        {IL_PAL_RGB24, 3, "RGB24"},   {IL_PAL_RGB32, 4, "RGB32"}, {IL_PAL_RGBA32, 4, "RGBA32"},
        {IL_PAL_BGR24, 3, "BGR24"},   {IL_PAL_BGR32, 4, "BGR32"}, {IL_PAL_BGRA32, 4, "BGRA32"},
    };
    const int entries = 6;
    std::vector<ILubyte> indices;
    for (int i = 0; i < 3 * 4; ++i)
        indices.push_back(static_cast<ILubyte>((i * 5) % entries));
    const ILuint name = ilGenImage();
    for (const auto &p : palettes) {
        SCOPED_TRACE(p.name);
        std::vector<ILubyte> palette;
        for (int i = 0; i < entries * p.bytesPerEntry; ++i)
            palette.push_back(static_cast<ILubyte>(i * 41 + 7));
        ilBindImage(name);
        ASSERT_TRUE(ilTexImage(4, 3, 1, 1, IL_COLOUR_INDEX, IL_UNSIGNED_BYTE, indices.data()));
        ilRegisterPal(palette.data(), static_cast<ILuint>(palette.size()), p.type);
        ASSERT_EQ(ilGetInteger(IL_PALETTE_TYPE), static_cast<ILint>(p.type));

        HandOverImage image;
        ASSERT_TRUE(currentImageForHandOver(image));
        EXPECT_EQ(image.shownFormat, unsigned(IL_RGBA));
        EXPECT_EQ(image.shownType, unsigned(IL_FLOAT));
        const std::vector<Half> ours = handedOverRows(image);

        ASSERT_TRUE(ilConvertImage(IL_RGBA, IL_FLOAT));
        const auto *floats = reinterpret_cast<const float *>(ilGetData());
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(ours[i], halfFromFloat(floats[i])) << "component " << i;
    }
    ilBindImage(0);
    ilDeleteImage(name);
}

} // namespace
