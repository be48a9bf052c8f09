// What the decoder checks of a Radiance file before DevIL reads it: the size
// line, which DevIL scans with sscanf and trusts, and the start of every row,
// where its old-style reader can spin for good.
#include "ByteSpan.h"
#include "LoaderTest.h"
#include "RadianceRows.h"

#include <IL/il.h>

#include <initializer_list>
#include <vector>

namespace {

const QByteArray kHeader("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n");

bool sizeLineOf(const QByteArray &file, RadianceSize &size)
{
    const std::vector<unsigned char> exact(file.begin(), file.end());
    return radianceSizeLine(ByteSpan(exact.data(), exact.size()), size);
}

bool devilGetsThrough(const QByteArray &file)
{
    const std::vector<unsigned char> exact(file.begin(), file.end());
    const ByteSpan bytes(exact.data(), exact.size());
    RadianceSize size;
    return radianceSizeLine(bytes, size) && devilGetsThroughRadianceRows(bytes, size);
}

// A flat (not run-length) file: rows narrower than 8 pixels are never
// run-length coded.
QByteArray flatFile(const QByteArray &sizeLine, int pixels)
{
    QByteArray file = kHeader + sizeLine + "\n";
    for (int i = 0; i < pixels; ++i)
        file += QByteArray("\x40\x80\xC0\x80", 4);
    return file;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out += char(value);
    return out;
}

} // namespace

TEST(RadianceSizeLine, StatesASizeOnlyWhenDevilReadsTheLineAsItSays)
{
    const struct {
        const char *what;
        QByteArray file;
        bool sound;
        int width;
        int height;
    } cases[] = {
        {"the usual orientation", kHeader + "-Y 480 +X 640\n", true, 640, 480},
        {"another orientation, the first number still the height", kHeader + "+X 5 -Y 9\n", true, 9, 5},
        {"the largest side", kHeader + "-Y 32768 +X 1\n", true, 1, 32768},
        {"signature as short as it may be", QByteArray("#?RGBE\nA=1\n\n-Y 2 +X 3\n"), true, 3, 2},
        // What the fuzzer found: a NUL ends the line for sscanf after the
        // height, and DevIL keeps the width its header held before.
        {"a NUL after the height", kHeader + QByteArray("-Y 7\0\0\0\0\0\0\0\x18 +X 13\n", 19), false, 0, 0},
        {"the width missing", kHeader + "-Y 7\n", false, 0, 0},
        {"a side of 0", kHeader + "-Y 0 +X 6\n", false, 0, 0},
        {"a side past the largest", kHeader + "-Y 32769 +X 6\n", false, 0, 0},
        {"a negative side", kHeader + "-Y -4 +X 6\n", false, 0, 0},
        {"a leading zero", kHeader + "-Y 04 +X 6\n", false, 0, 0},
        {"a sign before a side", kHeader + "-Y +4 +X 6\n", false, 0, 0},
        {"the same axis twice", kHeader + "-Y 4 +Y 6\n", false, 0, 0},
        {"an axis that is none", kHeader + "-Z 4 +X 6\n", false, 0, 0},
        {"two spaces", kHeader + "-Y  4 +X 6\n", false, 0, 0},
        {"more after the width", kHeader + "-Y 4 +X 6 7\n", false, 0, 0},
        {"a line longer than DevIL reads", kHeader + "-Y 4 +X 6" + QByteArray(80, ' ') + "\n", false, 0, 0},
        {"no line end", kHeader + "-Y 4 +X 6", false, 0, 0},
        {"no blank line", QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n-Y 4 +X 6\n"), false, 0, 0},
        // DevIL skips 10 bytes before it looks for the blank line: one
        // inside them is not the one it finds.
        {"a blank line inside the signature", QByteArray("#?RGBE\n\n-Y 2 +X 3\n"), false, 0, 0},
        {"empty", QByteArray(), false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RadianceSize size;
        ASSERT_EQ(sizeLineOf(c.file, size), c.sound);
        if (c.sound) {
            EXPECT_EQ(size.width, c.width);
            EXPECT_EQ(size.height, c.height);
            EXPECT_EQ(c.file.mid(int(size.pixelsAt)), QByteArray());
        }
    }
}

using RadianceDecode = LoaderTest;

TEST_F(RadianceDecode, ASoundSizeLineDecodesToItsSize)
{
    ilBindImage(0);
    ASSERT_TRUE(decodeImageBytes("flat.hdr", flatFile("-Y 2 +X 3", 6)));
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 3);
    EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), 2);
}

// Each would have DevIL allocate for one size and decode rows of another;
// the first is the fuzzer's find as it came, which wrote past the image.
TEST_F(RadianceDecode, AMisreadSizeLineNeverReachesDevil)
{
    const QByteArray found = QByteArray::fromBase64(
        "Iz9SR0JFCkZPUk1BVD0zMi1iaXRfcmxlX3JnYmUKCi1ZIDcAAAAAAAAAGCArWCAxMwoCAgANDRnc/Q+FEZSDFKsWuogN+uEeEIeBlxMUro"
        "a9GA0a5h6AihKZFIWwF8AYDYJ/goOAg4CDg4CDgIMCAgANDeACjwaF6gzhEI/zFb0NAQOj548KDOvwlBQWwg0B47gHmQvt9RGZFffHDYKCfY"
        "J+goJ+gn+Cgn8CAgANDZcTpoUWvRjMihvjHQ==");
    const QByteArray files[] = {found, flatFile("-Y 2", 6), flatFile("-Y 2 +X", 6), flatFile("-Y 2 +X 3x", 6)};
    for (const QByteArray &file : files) {
        SCOPED_TRACE(file.left(48).toStdString());
        PixelUpload upload;
        EXPECT_FALSE(loadImageBytes("found.hdr", file, upload));
    }
}

// Rows of a 4 x 2 picture as DevIL's reader takes them.
TEST(RadianceRows, DevilGetsThroughEveryRowThatStartsWithSomethingToRepeat)
{
    const QByteArray header = kHeader + "-Y 2 +X 4\n";
    const QByteArray pixel = bytes({0x40, 0x80, 0xC0, 0x80});
    const QByteArray run3 = bytes({1, 1, 1, 3});
    // Channels coded apart: a run of 4, then 4 literal bytes, twice each.
    const QByteArray channels = bytes({2, 2, 0, 4, 0x84, 9, 4, 1, 2, 3, 4, 0x84, 9, 4, 1, 2, 3, 4});
    const struct {
        const char *what;
        QByteArray rows;
        bool through;
    } cases[] = {
        {"flat pixels", pixel + pixel + pixel + pixel + pixel + pixel + pixel + pixel, true},
        {"a run after a pixel", pixel + run3 + pixel + run3, true},
        {"two counts in a row, the second the higher byte",
         pixel + bytes({1, 1, 1, 1}) + bytes({1, 1, 1, 0}) + pixel + pixel + pixel + run3, true},
        {"a count of 0 after a pixel", pixel + bytes({1, 1, 1, 0}) + pixel + pixel + pixel + pixel + run3, true},
        {"channels coded apart", channels + channels, true},
        {"channels claiming more than the width", bytes({2, 2, 1, 0}) + channels.mid(4) + channels, true},
        {"rows cut short", pixel + run3.left(2), true},
        // The first is what the fuzzer found: DevIL spun on it for good.
        {"a row that starts with a count of 0", bytes({1, 1, 1, 0}) + pixel + pixel + pixel + pixel, false},
        {"a row that starts with a run", run3 + pixel + pixel + pixel + pixel, false},
        {"the second row starting with a run", pixel + run3 + run3, false},
        {"after channels coded apart", channels + run3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(devilGetsThrough(header + c.rows), c.through);
    }
}
