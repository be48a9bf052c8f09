// The half floats the viewer makes itself against those the driver makes
// from the same pixels: the texture must hold the same values whichever
// side converts.
#include "PanePair.h"
#include "RgbaHalf.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

bool isNan(Half h)
{
    return (h & 0x7c00u) == 0x7c00u && (h & 0x03ffu) != 0;
}

bool isInfinite(Half h)
{
    return (h & 0x7fffu) == 0x7c00u;
}

class HalfConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {64, 64, 32, false}));
        ASSERT_TRUE(panes.right->makeCurrent());
        ASSERT_TRUE(viewer.glReady());
    }

    // The texture's halves after the driver converted the pixels itself.
    std::vector<Half> driverHalves(const PixelUpload &source)
    {
        viewer.setImage(source.width, source.height, source.pixels, source.format, source.type);
        std::vector<Half> halves(std::size_t(source.width) * source.height * 4);
        glBindTexture(GL_TEXTURE_2D, viewer.texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_HALF_FLOAT, halves.data());
        return halves;
    }

    static std::vector<Half> ourHalves(const PixelUpload &source)
    {
        const RgbaHalfRows rows(source);
        EXPECT_TRUE(rows.valid());
        std::vector<Half> halves(std::size_t(source.width) * source.height * 4);
        for (int y = 0; y < rows.height(); ++y)
            rows.convertRow(y, halves.data() + std::size_t(y) * source.width * 4);
        return halves;
    }

    // Bit for bit, but for the deliberate differences: a finite value
    // beyond the half range is +-65504 here where the driver makes it
    // infinite, and any NaN stays a NaN whatever its payload. Returns the
    // number of clamped values.
    //
    // Mesa's software driver takes a shortcut for RGBA bytes and RGBA floats
    // that truncates to half precision, where every other layout (RGB, BGRA,
    // luminance, 16-bit, ...) rounds to nearest even. The viewer rounds to
    // nearest even for every layout, so for those two the driver may hold a
    // value one half step nearer zero: at most 2^-11 of the value, an eighth
    // of a 10-bit level.
    int expectSameAsDriver(const PixelUpload &source, const char *what)
    {
        const std::vector<Half> driver = driverHalves(source);
        const std::vector<Half> ours = ourHalves(source);
        const bool driverTruncates =
            source.format == GL_RGBA && (source.type == GL_UNSIGNED_BYTE || source.type == GL_FLOAT);
        int clamped = 0;
        int mismatches = 0;
        for (std::size_t i = 0; i < driver.size() && mismatches < 10; ++i) {
            if (isNan(driver[i]) && isNan(ours[i]))
                continue;
            if (driverTruncates && (driver[i] & 0x8000u) == (ours[i] & 0x8000u)
                && (driver[i] & 0x7fffu) + 1u == (ours[i] & 0x7fffu) && !isInfinite(driver[i]))
                continue;
            if (isInfinite(driver[i]) && (ours[i] & 0x7fffu) == 0x7bffu && (ours[i] & 0x8000u) == (driver[i] & 0x8000u)) {
                ++clamped;
                continue;
            }
            if (driver[i] != ours[i]) {
                ++mismatches;
                ADD_FAILURE() << what << ": component " << i << " (pixel " << i / 4 << ", channel " << i % 4
                              << ") driver 0x" << std::hex << driver[i] << " ours 0x" << ours[i];
            }
        }
        return clamped;
    }

    zpvViewer viewer;
    PanePair panes;
};

template <typename T>
PixelUpload upload(const std::vector<T> &values, int width, unsigned format, unsigned type)
{
    const int channels = format == GL_RGBA || format == GL_BGRA ? 4
                       : format == GL_RGB || format == GL_BGR   ? 3
                       : format == GL_LUMINANCE_ALPHA           ? 2
                                                                : 1;
    PixelUpload source;
    source.width = width;
    source.height = static_cast<int>(values.size() / (std::size_t(width) * channels));
    source.pixels = values.data();
    source.format = format;
    source.type = type;
    return source;
}

TEST_F(HalfConversion, EveryByteValueInEveryFormat)
{
    // Every value in every channel position, odd widths so that rows of
    // three bytes are not padded.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256 * 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 37 + i / 256) & 0xff));
    bytes.resize(255 * 4);
    const struct {
        unsigned format;
        int channels;
        const char *name;
    } formats[] = {
        {GL_RGB, 3, "RGB"},         {GL_RGBA, 4, "RGBA"}, {GL_BGR, 3, "BGR"},     {GL_BGRA, 4, "BGRA"},
        {GL_LUMINANCE, 1, "LUMINANCE"}, {GL_LUMINANCE_ALPHA, 2, "LUMINANCE_ALPHA"}, {GL_ALPHA, 1, "ALPHA"},
    };
    for (const auto &f : formats) {
        std::vector<std::uint8_t> values(bytes.begin(), bytes.begin() + 255 / f.channels * f.channels * 3);
        EXPECT_EQ(expectSameAsDriver(upload(values, 255 / f.channels, f.format, GL_UNSIGNED_BYTE), f.name), 0);
    }
    // 0, mid-grey and 1 as the exact halves they must be.
    const std::vector<std::uint8_t> levels = {0, 128, 255};
    const std::vector<Half> halves = ourHalves(upload(levels, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE));
    EXPECT_EQ(halves[0], kHalfZero);
    EXPECT_EQ(halves[4], 0x3804);  // 128/255 = 0.50196 -> 0.50195
    EXPECT_EQ(halves[8], kHalfOne);
    EXPECT_EQ(halves[3], kHalfOne);
}

TEST_F(HalfConversion, EverySixteenBitValue)
{
    std::vector<std::uint16_t> values(65536);
    for (int i = 0; i < 65536; ++i)
        values[i] = static_cast<std::uint16_t>(i);
    EXPECT_EQ(expectSameAsDriver(upload(values, 256, GL_LUMINANCE, GL_UNSIGNED_SHORT), "USHORT"), 0);
    EXPECT_EQ(expectSameAsDriver(upload(values, 128, GL_BGRA, GL_UNSIGNED_SHORT), "USHORT BGRA"), 0);
    EXPECT_EQ(expectSameAsDriver(upload(values, 128, GL_RGBA, GL_UNSIGNED_SHORT), "USHORT RGBA"), 0);
}

TEST_F(HalfConversion, SignedAndWideIntegers)
{
    const std::vector<std::int8_t> bytes = {-128, -127, -64, -1, 0, 1, 64, 127};
    EXPECT_EQ(expectSameAsDriver(upload(bytes, 8, GL_LUMINANCE, GL_BYTE), "BYTE"), 0);
    const std::vector<std::int16_t> shorts = {-32768, -32767, -16384, -1, 0, 1, 16384, 32767};
    EXPECT_EQ(expectSameAsDriver(upload(shorts, 8, GL_LUMINANCE, GL_SHORT), "SHORT"), 0);
    const std::vector<std::uint32_t> uints = {0u, 1u, 65535u, 65536u, 0x7fffffffu, 0x80000000u, 0xfffffffeu,
                                              0xffffffffu};
    EXPECT_EQ(expectSameAsDriver(upload(uints, 8, GL_LUMINANCE, GL_UNSIGNED_INT), "UINT"), 0);
    const std::vector<std::int32_t> ints = {std::numeric_limits<std::int32_t>::min(), -2147483647, -65536, -1, 0, 1,
                                            65536, 2147483647};
    EXPECT_EQ(expectSameAsDriver(upload(ints, 8, GL_LUMINANCE, GL_INT), "INT"), 0);
}

TEST_F(HalfConversion, FloatsAboveOneNegativeTinyAndSpecial)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {
        0.0f, -0.0f, 1.0f, 0.5f, 1.0f / 3.0f, 1.5f, 2.0f, 100.25f, 1000.3f, 65504.0f, 65519.0f,
        -1.0f, -0.25f, -3.75f, -65504.0f,
        6.1e-5f, 6.0e-8f, 5.96e-8f, 2.98e-8f, 2.99e-8f, 1e-9f, -6.0e-8f, 1.0e-40f,
        1.00048828125f, 1.000732421875f,  // exactly between two halves: ties to even
        inf, -inf, nan, -nan,
        // Beyond the half range: clamped here, infinite in the driver.
        65520.0f, 1.0e6f, -70000.0f, 3.0e38f,
    };
    EXPECT_EQ(expectSameAsDriver(upload(values, static_cast<int>(values.size()), GL_LUMINANCE, GL_FLOAT), "FLOAT"),
              4 * 3);  // four values, each spread over red, green and blue
    const std::vector<Half> ours = ourHalves(upload(values, static_cast<int>(values.size()), GL_LUMINANCE, GL_FLOAT));
    EXPECT_EQ(ours[4 * 9], 0x7bff);    // 65504
    EXPECT_EQ(ours[4 * 29], 0x7bff);   // 65520
    EXPECT_EQ(ours[4 * 31], 0xfbff);   // -70000
    EXPECT_EQ(ours[4 * 25], 0x7c00);   // infinity stays infinite
    EXPECT_EQ(ours[4 * 26], 0xfc00);
    EXPECT_TRUE(isNan(ours[4 * 27]));

    std::vector<float> rgba(values.begin(), values.begin() + 24);
    EXPECT_EQ(expectSameAsDriver(upload(rgba, 6, GL_RGBA, GL_FLOAT), "FLOAT RGBA"), 0);
    EXPECT_EQ(expectSameAsDriver(upload(rgba, 8, GL_RGB, GL_FLOAT), "FLOAT RGB"), 0);
}

TEST_F(HalfConversion, HalvesPassThrough)
{
    const std::vector<Half> values = {0x0000, 0x3c00, 0x3800, 0x7bff, 0xfbff, 0x0001, 0x8001, 0x7c00, 0xfc00, 0x4500};
    EXPECT_EQ(expectSameAsDriver(upload(values, 5, GL_LUMINANCE_ALPHA, GL_HALF_FLOAT), "HALF"), 0);
}

} // namespace
