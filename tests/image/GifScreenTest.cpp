// A GIF's first frame shown as browsers show it: the picture is the logical
// screen, the frame is cut at its edges, and what of the screen the frame
// leaves, or covers with its transparent colour, is transparent.
#include "GifLzwWriter.h"
#include "LittleEndian.h"
#include "LoaderTest.h"

#include <IL/il.h>

#include <cstring>

namespace {

// Builds small GIF files byte by byte and checks the RGBA texels that loading them yields. A
// GifFrame gives the screen size and the frame's place on it; gifFile encodes it with indices from
// frameIndex, and the test works out each expected texel from the same frameIndex and kPalette. A
// change to the pattern or the palette therefore reaches both the file and the expectation.
struct GifFrame {
    int screenWidth;
    int screenHeight;
    int left;
    int top;
    int width;
    int height;
    bool interlaced;
};

// Palette: 0 black, 1 red, 2 green, 3 blue; index 3 is transparent.
constexpr unsigned char kPalette[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr int kTransparent = 3;

// The index of frame pixel (x, y): bands that tell every row and column apart.
int frameIndex(int x, int y)
{
    // Pixel (1, 1) gives 3, the transparent index, so even a frame that fills the screen has
    // see-through texels.
    return (x + 2 * y) % 4;
}

QByteArray gifFile(const GifFrame &f)
{
    QByteArray out("GIF89a");
    putLe16(out, std::uint32_t(f.screenWidth));
    putLe16(out, std::uint32_t(f.screenHeight));
    out.append(char(0x81));  // a global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (const auto &colour : kPalette)
        out.append(reinterpret_cast<const char *>(colour), 3);
    // Graphic control: index 3 transparent.
    out.append("\x21\xF9\x04\x01\x00\x00", 6);
    out.append(char(kTransparent));
    out.append(char(0));
    out.append(char(0x2C));
    putLe16(out, std::uint32_t(f.left));
    putLe16(out, std::uint32_t(f.top));
    putLe16(out, std::uint32_t(f.width));
    putLe16(out, std::uint32_t(f.height));
    out.append(char(f.interlaced ? 0x40 : 0));
    std::vector<int> rows;
    // Interlaced rows are stored in four passes: for a height of 20, rows 0, 8, 16, then 4, 12,
    // then 2, 6, 10, 14, 18, then the odd ones. Without interlacing a single pass takes the rows
    // in order.
    for (int pass = 0, starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2}; pass < (f.interlaced ? 4 : 1); ++pass)
        for (int y = f.interlaced ? starts[pass] : 0; y < f.height; y += f.interlaced ? steps[pass] : 1)
            rows.push_back(y);
    std::vector<std::uint8_t> indices;
    for (int y : rows)
        for (int x = 0; x < f.width; ++x)
            indices.push_back(std::uint8_t(frameIndex(x, y)));
    // The LZW minimum code size: two bits for four palette indices, and it must match the argument
    // given to LzwWriter.
    out.append(char(2));
    const QByteArray data = LzwWriter(2).encode(indices);
    // A block's length is stored in one byte, so the data is split into pieces of at most 255; a
    // zero length then ends them.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

TEST_F(LoaderTest, AGifFrameIsCutAtTheLogicalScreenAndTheRestIsTransparent)
{
    const struct {
        const char *what;
        GifFrame frame;
    } cases[] = {
        {"a 16 x 16 frame on a 10 x 10 screen", {10, 10, 0, 0, 16, 16, false}},
        {"a frame running past the right and bottom edges", {10, 10, 6, 5, 8, 8, false}},
        {"a frame inside the screen", {10, 10, 2, 3, 4, 4, false}},
        {"an interlaced frame past the bottom edge", {12, 9, 1, 0, 11, 20, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const GifFrame &f = c.frame;
        PixelUpload upload;
        ASSERT_TRUE(loadImageFile(fileWith("frame.gif", gifFile(f)), upload));
        ASSERT_EQ(upload.width, f.screenWidth);
        ASSERT_EQ(upload.height, f.screenHeight);
        ASSERT_EQ(upload.format, unsigned(IL_RGBA));
        ASSERT_EQ(upload.type, unsigned(IL_UNSIGNED_BYTE));
        const auto *pixels = static_cast<const unsigned char *>(upload.pixels);
        for (int y = 0; y < f.screenHeight; ++y)
            for (int x = 0; x < f.screenWidth; ++x) {
                const bool covered = x >= f.left && x < f.left + f.width && y >= f.top && y < f.top + f.height;
                // Frame pixels count from the frame's own corner: with left 6, screen column 9
                // shows frame column 3. Texels outside the frame take the transparent index, so
                // both kinds share one expectation.
                const int index = covered ? frameIndex(x - f.left, y - f.top) : kTransparent;
                const unsigned char *seen = pixels + (std::size_t(y) * std::size_t(f.screenWidth) + std::size_t(x)) * 4;
                // A transparent texel must have zero colour as well as zero alpha.
                unsigned char expected[4] = {0, 0, 0, 0};
                if (index != kTransparent) {
                    std::memcpy(expected, kPalette[index], 3);
                    expected[3] = 255;
                }
                ASSERT_EQ(std::memcmp(seen, expected, 4), 0)
                    << "texel " << x << " " << y << ": " << int(seen[0]) << " " << int(seen[1]) << " "
                    << int(seen[2]) << " " << int(seen[3]) << ", index " << index;
            }
    }
}

} // namespace
