// The readout's texts: its two lines and the widest they can be, the exact
// form "Copy Pixel Values" puts on the clipboard, and the "Pane Levels..."
// report.
#include "HalfFloat.h"
#include "HalfValue.h"
#include "NormalisedCode.h"
#include "PixelLayout.h"
#include "PixelReadoutText.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

PaneCodes codes(int bits, int r, int g, int b)
{
    PaneCodes read;
    read.bits = bits;
    read.width = read.height = 1;
    read.codes = {{r, g, b}};
    return read;
}

PixelReading reading(std::optional<TexelPosition> texel, PaneCodes left, PaneCodes right, unsigned sourceType = 0)
{
    PixelReading r;
    r.bOverPane = true;
    r.texel = texel;
    r.file = std::array<float, 4>{0.50390625f, 0.05f, 1.048046875f, 1.0f};
    r.sourceType = sourceType;
    r.left = left;
    r.right = right;
    return r;
}

PixelReading withFile(PixelReading r, std::array<float, 4> file)
{
    r.file = file;
    return r;
}

// What the texture holds for a file's code.
template <typename Code>
float halfOfCode(Code code)
{
    return halfValue(halfFromFloat(normalisedValue(code)));
}

TEST(PixelReadoutText, CopiesOneItemALineInTheExactForm)
{
    const struct {
        PixelReading reading;
        const char *text;
    } rows[] = {
        {reading(TexelPosition{12, 300}, codes(10, 515, 51, 1023), codes(8, 128, 13, 255)),
         "texel 12 300\nfile 0.5039 0.0500 1.0480 1.0000\nleft 515 51 1023\nright 128 13 255\n"},
        // Continuous view: the pane that does not show the texel.
        {reading(TexelPosition{0, 0}, codes(10, 1, 2, 3), PaneCodes()),
         "texel 0 0\nfile 0.5039 0.0500 1.0480 1.0000\nleft 1 2 3\nright - - -\n"},
        {reading(TexelPosition{511, 7}, PaneCodes(), codes(8, 0, 0, 0)),
         "texel 511 7\nfile 0.5039 0.0500 1.0480 1.0000\nleft - - -\nright 0 0 0\n"},
        // A depth-24 server: the left pane's codes are 8-bit, and the copy says so by their size alone.
        {reading(TexelPosition{3, 4}, codes(8, 128, 13, 255), codes(8, 128, 13, 255)),
         "texel 3 4\nfile 0.5039 0.0500 1.0480 1.0000\nleft 128 13 255\nright 128 13 255\n"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(pixelValuesText(row.reading).toStdString(), row.text);
}

PixelReading against(PixelReading r, std::array<float, 4> reference, CompareMode mode)
{
    r.file = std::array<float, 4>{0.25f, 0.25f, 0.25f, 1.0f};
    r.reference = reference;
    r.compareMode = mode;
    return r;
}

// Against a reference the file line names its value too, and the mode's
// value where the mode draws one of both; the copy adds a "ref" line.
TEST(PixelReadoutText, AReferenceAddsItsValueAndTheModesValue)
{
    const PixelReading base = reading(TexelPosition{1, 2}, codes(10, 1, 0, 0), codes(8, 0, 0, 0));
    const std::array<float, 4> redder{0.25f + 1.0f / 1024, 0.25f, 0.25f, 1.0f};
    const struct {
        CompareMode mode;
        const char *fileLine;
    } rows[] = {
        {CompareMode::Picture, "file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000"},
        {CompareMode::Wipe, "file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000"},
        {CompareMode::Absolute,
         "file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000   absolute difference 0.0010 0.0000 "
         "0.0000 0.0000"},
        {CompareMode::Difference,
         "file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000   difference 0.4990 0.5000 0.5000 "
         "0.5000"},
        {CompareMode::Relative,
         "file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000   relative difference 0.0037 0.0000 "
         "0.0000 0.0000"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(compareModeName(row.mode));
        const QString text = readoutText(against(base, redder, row.mode));
        EXPECT_EQ(text.section('\n', 1).toStdString(), row.fileLine);
    }
    EXPECT_EQ(pixelValuesText(against(base, redder, CompareMode::Absolute)).toStdString(),
              "texel 1 2\nfile 0.2500 0.2500 0.2500 1.0000\nref 0.2510 0.2500 0.2500 1.0000\nleft 1 0 0\nright 0 0 0\n");
}

TEST(PixelReadoutText, NoTexelCopiesNothing)
{
    EXPECT_TRUE(pixelValuesText(reading(std::nullopt, PaneCodes(), PaneCodes())).isEmpty());
    EXPECT_TRUE(pixelValuesText(PixelReading()).isEmpty());
}

TEST(PixelReadoutText, ReadoutNamesDepthsAndTheFilesOwnCodes)
{
    const struct {
        PixelReading reading;
        const char *text;
    } rows[] = {
        {reading(TexelPosition{12, 300}, codes(10, 515, 51, 1023), codes(8, 128, 13, 255)),
         "texel 12 300   left 10-bit 515 51 1023   right 8-bit 128 13 255\nfile 0.5039 0.0500 1.0480 1.0000"},
        // An 8-bit file: its codes come back exactly from the texture's halves.
        {withFile(reading(TexelPosition{1, 2}, codes(8, 128, 13, 255), PaneCodes(), Pixels::kTypeUnsignedByte),
                  {halfOfCode<std::uint8_t>(128), halfOfCode<std::uint8_t>(13), halfOfCode<std::uint8_t>(255), 1.0f}),
         "texel 1 2   left 8-bit 128 13 255   right - - -\nfile 0.5020 0.0510 1.0000 1.0000 (8-bit 128 13 255 255)"},
        // A 16-bit file: a half holds 11 bits, so above the lowest codes many
        // codes share one half and only the nearest can be named.
        {reading(TexelPosition{1, 2}, PaneCodes(), codes(8, 1, 1, 1), Pixels::kTypeUnsignedShort),
         "texel 1 2   left - - -   right 8-bit 1 1 1\n"
         "file 0.5039 0.0500 1.0480 1.0000 (16-bit ~33023 ~3277 ~65535 ~65535)"},
        // Low 16-bit codes, where halves lie closer than codes, come back exactly.
        {withFile(reading(TexelPosition{5, 6}, PaneCodes(), PaneCodes(), Pixels::kTypeUnsignedShort),
                  {halfOfCode<std::uint16_t>(1000), 0.0f, halfOfCode<std::uint16_t>(2048), 1.0f}),
         "texel 5 6   left - - -   right - - -\nfile 0.0153 0.0000 0.0312 1.0000 (16-bit 1000 0 2048 ~65535)"},
        {reading(std::nullopt, PaneCodes(), PaneCodes()), "outside the picture"},
        {PixelReading(), ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(readoutText(row.reading).toStdString(), row.text);
}

// The readout makes room for the widest readings before any comes: no
// reading, of any kind of file, at any texel, has a longer line. The font is
// fixed-pitch, so characters measure the width.
TEST(PixelReadoutText, NoReadingHasALineLongerThanTheWidest)
{
    std::vector<int> widest;
    for (const PixelReading &r : widestReadings()) {
        const QStringList lines = readoutText(r).split('\n');
        widest.resize(std::max(widest.size(), std::size_t(lines.size())));
        for (int i = 0; i < int(lines.size()); ++i)
            widest[std::size_t(i)] = std::max(widest[std::size_t(i)], int(lines[i].size()));
    }
    ASSERT_EQ(widest.size(), 2u);

    // An unsigned integer file's samples reach the texture as values from 0
    // to 1; any other file's as any half there is.
    const std::vector<float> normalised = {0.0f, 1e-7f, 33023.0f / 65535.0f, halfOfCode<std::uint32_t>(4000000000u),
                                           1.0f};
    std::vector<float> any = normalised;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : {-65504.0f, 65504.0f, -inf, inf, nan, -nan, -1e-7f, -1.0f})
        any.push_back(value);
    const struct {
        unsigned type;
        const std::vector<float> &values;
    } kinds[] = {{0u, any},
                 {Pixels::kTypeUnsignedByte, normalised},
                 {Pixels::kTypeUnsignedShort, normalised},
                 {Pixels::kTypeUnsignedInt, normalised},
                 {Pixels::kTypeInt, any},
                 {Pixels::kTypeFloat, any},
                 {Pixels::kTypeHalf, any}};
    const TexelPosition texels[] = {{0, 0}, {32767, 32767}, {9, 10000}};
    for (const auto &kind : kinds)
        for (float value : kind.values)
            for (TexelPosition texel : texels)
                for (int leftBits : {10, 8}) {
                    const PixelReading r =
                        withFile(reading(texel, codes(leftBits, 1023, 1023, 1023), codes(8, 255, 255, 255), kind.type),
                                 {value, value, value, value});
                    const QStringList lines = readoutText(r).split('\n');
                    ASSERT_LE(std::size_t(lines.size()), widest.size()) << readoutText(r).toStdString();
                    for (int i = 0; i < int(lines.size()); ++i)
                        EXPECT_LE(int(lines[i].size()), widest[std::size_t(i)]) << lines[i].toStdString();
                }
}

TEST(PixelReadoutText, LevelsReportBothPanes)
{
    PaneLevels left;
    left.bits = 10;
    left.pixels = 1234;
    left.channels = {ChannelLevels{488, 51, 1023}, ChannelLevels{488, 51, 1023}, ChannelLevels{1, 0, 0}};
    const QString text = paneLevelsText(left, PaneLevels());
    EXPECT_EQ(text.toStdString(), "left pane, 10-bit, 1234 picture pixels read\n"
                                  "red 488 codes, 51 to 1023\n"
                                  "green 488 codes, 51 to 1023\n"
                                  "blue 1 codes, 0 to 0\n"
                                  "\n"
                                  "right pane: no picture pixels to read\n");
}

} // namespace
