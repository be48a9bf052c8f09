/*
 * Each case pairs a function that produces an image file's bytes with the size, linear colours and
 * information text expected when that file is decoded. BMP, TGA and Radiance files are put
 * together byte by byte, while the TIFF and OpenEXR ones are written by Qt and the OpenEXR library
 * into the directory given, read back and removed. Stored bytes and expected colours come from the
 * same small pixel functions or tables, or are spelled out side by side for the run-length codes.
 * Expected pictures run row by row from the top left, whatever order the file uses. Building the
 * list writes nothing to disk: the bytes are made when a case's function is called, so those
 * functions capture their data by value.
 */
#include "DecoderCases.h"

#include "BmpFile.h"
#include "FileBytes.h"
#include "LittleEndian.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <ImfArray.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <ImfTiledRgbaFile.h>

#include <cmath>
#include <cstdint>

namespace {

// Four pixels across make a 1-bit row end in half a byte and leave 1, 2 and 4-bit rows short of
// the four-byte boundary, so both kinds of padding occur.
constexpr int kWidth = 4;
constexpr int kHeight = 2;
constexpr LinearRgb kBlack{0, 0, 0};

struct Rgb8 {
    int r, g, b;
};

LinearRgb linear(const Rgb8 &c)
{
    // A plain division with no transfer curve: 255 becomes 1.0 and 128 about 0.502.
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

// n distinct colours; the first eight far apart.
std::vector<Rgb8> colours(int n)
{
    // Entries from 8 on are computed and stay in byte range up to n = 256: entry 40 is {40, 215,
    // 24}, since 280 & 255 is 24. Their red equals their index, which keeps them apart from one
    // another.
    static const Rgb8 first[] = {{200, 30, 40}, {20, 180, 60},   {30, 50, 220},  {240, 220, 30},
                                 {10, 90, 10},  {250, 250, 250}, {130, 70, 200}, {90, 160, 150}};
    std::vector<Rgb8> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i < 8 ? first[i] : Rgb8{i, 255 - i, (i * 7) & 255});
    return out;
}

// An index pattern that shows a flip and a mirror for any palette size.
int indexAt(int x, int y, int paletteSize)
{
    // The top row counts 0 1 2 3 and the bottom row is irregular. With two colours the rows become
    // 0 1 0 1 and 1 1 0 0, with four 0 1 2 3 and 1 3 0 2. No index exceeds 6, so larger palettes
    // have entries that no pixel uses. paletteSize must not be zero.
    static const int secondRow[kWidth] = {5, 3, 0, 6};
    return (y == 0 ? x : secondRow[x]) % paletteSize;
}

// Calls `at` once per pixel, top row first and left to right, which is the order every expected
// picture here has. The height is fixed at kHeight; the width can be given for the wider float
// pictures.
std::vector<LinearRgb> picture(const std::function<LinearRgb(int, int)> &at, int width = kWidth)
{
    std::vector<LinearRgb> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(at(x, y));
    return out;
}

std::vector<LinearRgb> palettePicture(const std::vector<Rgb8> &palette)
{
    return picture([&](int x, int y) { return linear(palette[std::size_t(indexAt(x, y, int(palette.size())))]); });
}

// ---------------------------------------------------------------------------
// BMP

struct BmpLayout {
    int headerSize = 40;  // 12: OS/2 1.x core; 16 or 64: OS/2 2.x; 40, 108, 124: Windows
    int bits = 24;
    // 0 stores plain rows, 1 is RLE8, 2 is RLE4, 3 takes the channels from masks, and 4 is RLE24
    // in an OS/2 2.x header. The 12 and 16-byte headers have no room for this field, so it must
    // stay 0 with them.
    std::uint32_t compression = 0;
    // Reaches the file as a negative height, which the 12-byte header branch does not write. It
    // must stay false with that header, or rows and header would disagree.
    bool topDown = false;
    std::vector<std::uint32_t> masks;  // after a 40-byte header, inside a larger one
    std::vector<Rgb8> palette;
    // Zero leaves the reader to assume the full 2^bits entries, so the palette must then be
    // complete: 4 entries at 2 bits, 256 at 8. A shorter palette needs its count here.
    std::uint32_t paletteUsed = 0;
};

// Rows in the file's order, each padded to four bytes; `value` gives what
// each pixel stores (an index or a packed colour).
QByteArray bmpRows(int bits, bool topDown, const std::function<std::uint32_t(int, int)> &value)
{
    QByteArray out;
    for (int i = 0; i < kHeight; ++i) {
        // A bottom-up file starts with the last picture row: i = 0 gives y = 1.
        const int y = topDown ? i : kHeight - 1 - i;
        QByteArray row;
        std::uint32_t pending = 0;
        int pendingBits = 0;
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t v = value(x, y);
            if (bits >= 8) {
                // Low byte first, so a 24-bit value packed as b | g << 8 | r << 16 comes out in
                // the order blue, green, red.
                for (int byte = 0; byte < bits / 8; ++byte)
                    row.append(static_cast<char>(v >> (8 * byte) & 0xff));
                continue;
            }
            // The leftmost pixel ends up in the highest bits: 4-bit indices 5 and 3 make 0x53. The
            // test for exactly 8 pending bits works because 1, 2 and 4 all divide 8.
            pending = pending << bits | v;
            pendingBits += bits;
            if (pendingBits == 8) {
                row.append(static_cast<char>(pending));
                pending = 0;
                pendingBits = 0;
            }
        }
        // Left-aligns an unfinished byte. The bottom row of the two-colour picture, 1 1 0 0, is
        // pending as 0x0c and is stored as 0xc0.
        if (pendingBits > 0)
            row.append(static_cast<char>(pending << (8 - pendingBits)));
        while (row.size() % 4 != 0)
            row.append('\0');
        out += row;
    }
    return out;
}

// Lays out the header, any masks and the palette in file order, then hands them to bmpFile with
// the pixels. `pixels` must already be in the form that layout.compression announces, as nothing
// is encoded here.
QByteArray bmpFromLayout(const BmpLayout &layout, const QByteArray &pixels)
{
    QByteArray info;
    putLe32(info, static_cast<std::uint32_t>(layout.headerSize));
    if (layout.headerSize == 12) {
        // The 12-byte header holds width and height in 16 bits each; the others use 32.
        putLe16(info, kWidth);
        putLe16(info, kHeight);
        putLe16(info, 1);
        putLe16(info, static_cast<std::uint32_t>(layout.bits));
    } else {
        putLe32(info, kWidth);
        putLe32(info, static_cast<std::uint32_t>(layout.topDown ? -kHeight : kHeight));
        putLe16(info, 1);
        putLe16(info, static_cast<std::uint32_t>(layout.bits));
        putLe32(info, layout.compression);
        // Taken from the actual bytes, since the length of run-length coded data does not follow
        // from width, height and depth.
        putLe32(info, static_cast<std::uint32_t>(pixels.size()));
        putLe32(info, 2835);
        putLe32(info, 2835);
        putLe32(info, layout.paletteUsed);
        putLe32(info, 0);
        // The fields so far fill exactly 40 bytes. A 16-byte header is cut right after the bit
        // depth (4 + 4 + 4 + 2 + 2), losing compression and palette count; larger headers are not
        // shortened.
        info.truncate(layout.headerSize);
        if (layout.headerSize > 40) {
            // In a larger header the masks are part of it, starting at byte 40, so they have to go
            // in before the zero fill. Appended after the fill they would lie beyond the declared
            // size.
            for (std::uint32_t mask : layout.masks)
                putLe32(info, mask);
        }
        while (info.size() < layout.headerSize)
            info.append('\0');
        // Behind a 40-byte header the masks are extra data that the header size does not count.
        // They must come before the palette.
        if (layout.headerSize == 40) {
            for (std::uint32_t mask : layout.masks)
                putLe32(info, mask);
        }
    }
    for (const Rgb8 &c : layout.palette) {
        info.append(static_cast<char>(c.b));
        info.append(static_cast<char>(c.g));
        info.append(static_cast<char>(c.r));
        // Palette entries take three bytes after a 12-byte header and four after the others. A
        // wrong entry size would shift each colour after the first and the start of the pixels
        // too.
        if (layout.headerSize != 12)
            info.append('\0');
    }
    return bmpFile(info, pixels);
}

DecoderCase paletteBmp(const std::string &what, int headerSize, int bits, bool topDown, int paletteSize,
                       bool declareUsed)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.bits = bits;
    layout.topDown = topDown;
    layout.palette = colours(paletteSize);
    layout.paletteUsed = declareUsed ? static_cast<std::uint32_t>(paletteSize) : 0;
    // Encoded once here; the case's function captures the finished rows and the layout by value,
    // because it runs after these locals are gone.
    const QByteArray rows = bmpRows(bits, topDown, [&](int x, int y) { return std::uint32_t(indexAt(x, y, paletteSize)); });
    return {what, "palette.bmp", [=](const QString &) { return bmpFromLayout(layout, rows); }, kWidth, kHeight,
            palettePicture(layout.palette), "Format: RGBA\nType: FLOAT"};
}

DecoderCase trueColourBmp(const std::string &what, int headerSize, bool topDown)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.topDown = topDown;
    const std::vector<Rgb8> palette = colours(8);
    // Owns a copy of the palette and serves both the stored rows and the expected picture, so the
    // two cannot drift apart.
    const auto colourAt = [=](int x, int y) { return palette[std::size_t(indexAt(x, y, 8))]; };
    const QByteArray rows = bmpRows(24, topDown, [&](int x, int y) {
        const Rgb8 c = colourAt(x, y);
        return std::uint32_t(c.b) | std::uint32_t(c.g) << 8 | std::uint32_t(c.r) << 16;
    });
    return {what, "true-colour.bmp", [=](const QString &) { return bmpFromLayout(layout, rows); }, kWidth, kHeight,
            picture([&](int x, int y) { return linear(colourAt(x, y)); }), "Format: RGB\nType: UBYTE"};
}

// A picture stored through channel masks: `levels` gives each pixel's
// channel values, each between 0 and its mask's largest value.
struct MaskedChannels {
    // Says how the test packs pixels and what it expects, apart from the masks written to the
    // file. The 5-5-5 case relies on this: its header names no masks, yet its pixels are packed by
    // these. An alpha of zero means no alpha channel.
    std::uint32_t red, green, blue, alpha;
};

int maskBits(std::uint32_t mask)
{
    int bits = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x07e0 gives 6.
    for (; mask; mask &= mask - 1)
        ++bits;
    return bits;
}

int maskShift(std::uint32_t mask)
{
    int shift = 0;
    // A zero mask gives 0; without that check the loop would shift past the width of the type.
    // 0x07e0 gives 5.
    while (mask && !(mask >> shift & 1u))
        ++shift;
    return shift;
}

DecoderCase maskedBmp(const std::string &what, BmpLayout layout, const MaskedChannels &masks,
                      const std::string &information)
{
    // Levels that reach each channel's ends and a few steps between.
    const auto level = [](std::uint32_t mask, int x, int y, int channel) {
        // The largest value the mask can hold, 63 for six bits. A mask with all 32 bits set would
        // make the shift undefined; the widest one used here has 11.
        const std::uint32_t top = (1u << maskBits(mask)) - 1;
        static const double fractions[kHeight][kWidth] = {{1.0, 0.0, 0.5, 0.3}, {0.8, 0.1, 0.65, 0.9}};
        // Each channel reads the table one column further on, so swapped channels show. The top
        // left pixel has the fractions 1.0, 0.0 and 0.5, which in 5-5-5 become the levels 31, 0
        // and 16.
        const double f = fractions[y][(x + channel) % kWidth];
        return static_cast<std::uint32_t>(std::lround(f * top));
    };
    const std::uint32_t channelMasks[3] = {masks.red, masks.green, masks.blue};
    const QByteArray rows = bmpRows(layout.bits, layout.topDown, [&](int x, int y) {
        std::uint32_t packed = 0;
        for (int c = 0; c < 3; ++c)
            packed |= level(channelMasks[c], x, y, c) << maskShift(channelMasks[c]);
        // Sets the alpha bits to their maximum, making the pixels opaque.
        if (masks.alpha)
            packed |= masks.alpha;
        return packed;
    });
    const std::vector<LinearRgb> expected = picture([&](int x, int y) {
        float v[3];
        // Divides the rounded level, not the fraction it came from: 0.5 in five bits is stored as
        // 16 and expected as 16/31, about 0.516. Rounding to few bits thus adds no error, even for
        // the one-bit channel of the 2-3-1 case.
        for (int c = 0; c < 3; ++c)
            v[c] = float(level(channelMasks[c], x, y, c)) / float((1u << maskBits(channelMasks[c])) - 1);
        return LinearRgb{v[0], v[1], v[2]};
    });
    return {what, "masks.bmp", [=](const QString &) { return bmpFromLayout(layout, rows); }, kWidth, kHeight, expected,
            information};
}

BmpLayout withMasks(int headerSize, int bits, const MaskedChannels &masks)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.bits = bits;
    layout.compression = 3;
    layout.masks = {masks.red, masks.green, masks.blue};
    // Larger headers have a fourth mask slot for alpha, filled even when alpha is zero. After a
    // 40-byte header just three masks follow; a fourth would push the pixels four bytes on.
    if (headerSize > 40)
        layout.masks.push_back(masks.alpha);
    return layout;
}

// A file an encoder wrote, read back and removed.
QByteArray takeFile(const QString &path)
{
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

// Takes ints so that values above 127 and computed ones such as p.r can stand in the braces, where
// a list of char would reject them as narrowing. Only the low eight bits are kept.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

std::vector<DecoderCase> bmpCases()
{
    std::vector<DecoderCase> cases = {
        paletteBmp("BMP OS/2 1.x core header, 1 bit", 12, 1, false, 2, false),
        paletteBmp("BMP OS/2 1.x core header, 4 bits", 12, 4, false, 16, false),
        paletteBmp("BMP OS/2 1.x core header, 8 bits", 12, 8, false, 256, false),
        paletteBmp("BMP OS/2 2.x 64-byte header, 8 bits", 64, 8, false, 8, true),
        paletteBmp("BMP OS/2 2.x 16-byte header, 4 bits", 16, 4, false, 16, false),
        paletteBmp("BMP Windows header, 2 bits", 40, 2, false, 4, false),
        paletteBmp("BMP Windows header, 8 bits, top down", 40, 8, true, 8, true),
        trueColourBmp("BMP OS/2 1.x core header, 24 bits", 12, false),
        trueColourBmp("BMP Windows header, 24 bits, top down", 40, true),
        maskedBmp("BMP 16 bits 5-5-5 without masks", [] {
            // Compression stays 0 and no masks are written, so the reader has to apply the
            // format's default 5-5-5 split, with the top bit unused.
            BmpLayout layout;
            layout.bits = 16;
            return layout;
        }(), {0x7c00, 0x03e0, 0x001f, 0}, "Format: RGB\nType: USHORT"),
        maskedBmp("BMP 16 bits 5-6-5 masks", withMasks(40, 16, {0xf800, 0x07e0, 0x001f, 0}), {0xf800, 0x07e0, 0x001f, 0},
                  "Format: RGB\nType: USHORT"),
        maskedBmp("BMP 16 bits 2-3-1 masks", withMasks(40, 16, {0x0030, 0x000e, 0x0001, 0}), {0x0030, 0x000e, 0x0001, 0},
                  "Format: RGB\nType: USHORT"),
        maskedBmp("BMP V4 header, 32 bits with alpha", withMasks(108, 32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}),
                  {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, "Format: RGBA\nType: UBYTE"),
        maskedBmp("BMP V5 header, 32 bits, red in the low byte", withMasks(124, 32, {0x000000ff, 0x0000ff00, 0x00ff0000, 0}),
                  {0x000000ff, 0x0000ff00, 0x00ff0000, 0}, "Format: RGB\nType: UBYTE"),
        maskedBmp("BMP V5 header, 32 bits 11-11-10 masks", withMasks(124, 32, {0xffe00000, 0x001ffc00, 0x000003ff, 0}),
                  {0xffe00000, 0x001ffc00, 0x000003ff, 0}, "Format: RGB\nType: USHORT"),
    };

    // RLE8, bottom row first: a run, an index past the three-entry palette,
    // a jump up to the top row's last pixel, and the end of the bitmap.
    // Everything the codes skip is black.
    {
        BmpLayout layout;
        layout.bits = 8;
        layout.compression = 1;
        layout.palette = colours(3);
        layout.paletteUsed = 3;
        // Bottom row: 2,1 sets x = 0 and 1 to entry 1, then 1,5 puts a missing entry at x = 2. The
        // jump 0,2,0,1 goes no columns right and one row up, from x = 3 to the top row's x = 3,
        // where 1,2 draws entry 2. 0,1 ends the bitmap.
        const QByteArray codes = bytes({2, 1, 1, 5, 0, 2, 0, 1, 1, 2, 0, 1});
        const std::vector<Rgb8> p = layout.palette;
        cases.push_back({"BMP RLE8, jump, index past the palette, early end", "rle8.bmp",
                         [=](const QString &) { return bmpFromLayout(layout, codes); }, kWidth, kHeight,
                         {kBlack, kBlack, kBlack, linear(p[2]), linear(p[1]), linear(p[1]), kBlack, kBlack},
                         "Format: RGBA\nType: FLOAT"});
    }
    // RLE4: a run of alternating indices, an end of line short of the row's
    // end, and an absolute stretch holding an index past the palette.
    {
        BmpLayout layout;
        layout.bits = 4;
        layout.compression = 2;
        layout.palette = colours(3);
        layout.paletteUsed = 3;
        // 3,0x12 draws 1 2 1 in the bottom row and 0,0 leaves its fourth pixel black. 0,4
        // announces four literal indices, 2 0 1 15, of which 15 is past the palette. They fill two
        // bytes, an even number, so no padding follows.
        const QByteArray codes = bytes({3, 0x12, 0, 0, 0, 4, 0x20, 0x1f, 0, 1});
        const std::vector<Rgb8> p = layout.palette;
        cases.push_back({"BMP RLE4, short row, index past the palette", "rle4.bmp",
                         [=](const QString &) { return bmpFromLayout(layout, codes); }, kWidth, kHeight,
                         {linear(p[2]), linear(p[0]), linear(p[1]), kBlack, linear(p[1]), linear(p[2]), linear(p[1]),
                          kBlack},
                         "Format: RGBA\nType: FLOAT"});
    }
    // RLE24 in an OS/2 2.x file: an absolute stretch of BGR triples with its
    // padding byte, then runs.
    {
        BmpLayout layout;
        layout.headerSize = 64;
        layout.compression = 4;
        const Rgb8 a{250, 20, 10}, b{10, 240, 30}, c{20, 30, 230}, d{200, 200, 40};
        // 0,3 announces three literal pixels for the bottom row; their nine bytes are an odd
        // count, hence the zero after c. A reader that missed it would take the zero as the start
        // of the next code. Then come one d, the end of the line, two a and two c for the top row,
        // and the end of the bitmap.
        const QByteArray codes = bytes({0, 3, a.b, a.g, a.r, b.b, b.g, b.r, c.b, c.g, c.r, 0, 1, d.b, d.g, d.r,
                                        0, 0, 2, a.b, a.g, a.r, 2, c.b, c.g, c.r, 0, 1});
        cases.push_back({"BMP OS/2 2.x RLE24", "rle24.bmp", [=](const QString &) { return bmpFromLayout(layout, codes); },
                         kWidth, kHeight,
                         {linear(a), linear(a), linear(c), linear(c), linear(a), linear(b), linear(c), linear(d)},
                         "Format: RGB\nType: UBYTE"});
    }
    return cases;
}

// ---------------------------------------------------------------------------
// TGA

struct TgaLayout {
    // 1 stores indices into the colour map, 2 true colour, 3 grey, and 10 run-length coded true
    // colour.
    int type = 2;
    int bits = 24;
    int descriptor = 0;  // 0x10: right to left, 0x20: top down, low bits: alpha
    int mapType = 0;
    int mapFirst = 0;
    // Must stay 24 whenever there is a map, because tgaFile writes three bytes per entry whatever
    // this says.
    int mapBits = 24;
    std::vector<Rgb8> map;
};

// Pixels in the file's order for the layout's origin.
QByteArray tgaPixels(int descriptor, const std::function<QByteArray(int, int)> &pixel)
{
    QByteArray out;
    for (int i = 0; i < kHeight; ++i) {
        // `descriptor` must be the one stored in the header. With 0x10 the first pixel stored is
        // (3, 1), the bottom right one; with 0x20 it is (0, 0). Unlike BMP rows, these get no
        // padding.
        const int y = descriptor & 0x20 ? i : kHeight - 1 - i;
        for (int j = 0; j < kWidth; ++j)
            out += pixel(descriptor & 0x10 ? kWidth - 1 - j : j, y);
    }
    return out;
}

QByteArray tgaFile(const TgaLayout &layout, const QByteArray &pixels)
{
    // Three bytes between the 18-byte header and what follows, so a reader that ignores the id
    // length starts three bytes early.
    const QByteArray id("id!");
    QByteArray out;
    out.append(static_cast<char>(id.size()));
    out.append(static_cast<char>(layout.mapType));
    out.append(static_cast<char>(layout.type));
    putLe16(out, static_cast<std::uint32_t>(layout.mapFirst));
    putLe16(out, static_cast<std::uint32_t>(layout.map.size()));
    out.append(static_cast<char>(layout.mapType ? layout.mapBits : 0));
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, kWidth);
    putLe16(out, kHeight);
    out.append(static_cast<char>(layout.bits));
    out.append(static_cast<char>(layout.descriptor));
    out += id;
    // The map lies between the id and the pixels. It is written whenever it has entries, so
    // mapType must be 1 then, or its bytes would be read as pixels.
    for (const Rgb8 &c : layout.map)
        out += bytes({c.b, c.g, c.r});
    return out + pixels;
}

// All four origins expect the same picture; what changes is the descriptor and, with it, the order
// of the stored pixels.
DecoderCase tgaOrigin(const std::string &what, int descriptor)
{
    TgaLayout layout;
    layout.descriptor = descriptor;
    const std::vector<Rgb8> palette = colours(8);
    const auto colourAt = [=](int x, int y) { return palette[std::size_t(indexAt(x, y, 8))]; };
    const QByteArray pixels = tgaPixels(descriptor, [&](int x, int y) {
        const Rgb8 c = colourAt(x, y);
        return bytes({c.b, c.g, c.r});
    });
    return {what, "origin.tga", [=](const QString &) { return tgaFile(layout, pixels); }, kWidth, kHeight,
            picture([&](int x, int y) { return linear(colourAt(x, y)); }), "Format: RGB\nType: UBYTE"};
}

std::vector<DecoderCase> tgaCases()
{
    std::vector<DecoderCase> cases = {
        tgaOrigin("TGA origin bottom left", 0x00),
        tgaOrigin("TGA origin top left", 0x20),
        tgaOrigin("TGA origin bottom right", 0x10),
        tgaOrigin("TGA origin top right", 0x30),
    };
    // 15-bit colour in 16: the full 5-bit range must reach white and black.
    {
        TgaLayout layout;
        layout.bits = 16;
        static const int levels[kHeight][kWidth] = {{31, 0, 16, 7}, {24, 1, 30, 12}};
        const auto level = [](int x, int y, int channel) { return levels[y][(x + channel) % kWidth]; };
        const QByteArray pixels = tgaPixels(0, [&](int x, int y) {
            // 0x8000 sets the bit above the three channels, which must not affect the colour. The
            // top left pixel, levels 31, 0 and 16, packs to 0xfc10 and is stored as 0x10, 0xfc.
            const int packed = 0x8000 | level(x, y, 0) << 10 | level(x, y, 1) << 5 | level(x, y, 2);
            return bytes({packed & 0xff, packed >> 8});
        });
        cases.push_back({"TGA 16 bits 5-5-5", "sixteen.tga", [=](const QString &) { return tgaFile(layout, pixels); },
                         kWidth, kHeight,
                         picture([&](int x, int y) {
                             // Dividing by 31 takes the highest level to exactly 1.0. A reader
                             // that just shifted 31 up to 248 of 255 would show about 0.973
                             // instead.
                             return LinearRgb{level(x, y, 0) / 31.0f, level(x, y, 1) / 31.0f, level(x, y, 2) / 31.0f};
                         }),
                         "Format: RGB\nType: USHORT"});
    }
    // A colour map whose first entry stands for index 2: index 0 lies below
    // it and index 9 past its end, both black.
    {
        TgaLayout layout;
        layout.type = 1;
        layout.bits = 8;
        layout.mapType = 1;
        layout.mapFirst = 2;
        layout.descriptor = 0x20;
        layout.map = colours(5);
        static const int indices[kHeight][kWidth] = {{2, 3, 0, 4}, {5, 9, 6, 2}};
        // Repeats the 0x20 of layout.descriptor; if the two differed, the rows would be stored
        // upside down for the header.
        const QByteArray pixels = tgaPixels(0x20, [&](int x, int y) { return bytes({indices[y][x]}); });
        const std::vector<Rgb8> map = layout.map;
        cases.push_back({"TGA colour map starting at entry 2", "mapped.tga",
                         [=](const QString &) { return tgaFile(layout, pixels); }, kWidth, kHeight,
                         picture([&](int x, int y) {
                             // Five entries from index 2 on cover indices 2 to 6. Index 6 is entry
                             // 4, the last one; 0 gives -2 and 9 gives 7, both outside.
                             const int entry = indices[y][x] - 2;
                             return entry >= 0 && entry < 5 ? linear(map[std::size_t(entry)]) : kBlack;
                         }),
                         "Format: RGBA\nType: FLOAT"});
    }
    // A true-colour file that carries a colour map it does not use: the
    // pixels start after the map.
    {
        TgaLayout layout;
        layout.mapType = 1;
        layout.map = colours(3);
        const std::vector<Rgb8> palette = colours(8);
        // The map puts 9 bytes before the pixels, which therefore start at 18 + 3 + 9 = 30. The
        // type is still 2, so they are colours and not indices.
        const QByteArray pixels = tgaPixels(0, [&](int x, int y) {
            const Rgb8 c = palette[std::size_t(indexAt(x, y, 8))];
            return bytes({c.b, c.g, c.r});
        });
        cases.push_back({"TGA true colour with an unused colour map", "unused-map.tga",
                         [=](const QString &) { return tgaFile(layout, pixels); }, kWidth, kHeight,
                         palettePicture(palette), "Format: RGB\nType: UBYTE"});
    }
    // Run-length coded 32-bit pixels from the top right corner, one run
    // going on from the first row into the second.
    {
        TgaLayout layout;
        layout.type = 10;
        layout.bits = 32;
        // 0x10 and 0x20 put the origin at the top right, and the low 8 declares eight alpha bits.
        layout.descriptor = 0x38;
        const Rgb8 a{240, 40, 20}, b{20, 60, 230}, c{30, 200, 90}, d{220, 210, 60};
        // 0x84 is a run of (0x84 & 0x7f) + 1 = 5 pixels: the whole top row and the bottom row's x
        // = 3. 0x02 announces three literal pixels, b, c and d, for x = 2, 1 and 0, so the bottom
        // row reads d c b a from the left. d has alpha 128 but is expected at full colour: alpha
        // must not scale it.
        const QByteArray packets =
            bytes({0x84, a.b, a.g, a.r, 255, 0x02, b.b, b.g, b.r, 255, c.b, c.g, c.r, 255, d.b, d.g, d.r, 128});
        // File order from the top right: row 0 right to left, then row 1.
        cases.push_back({"TGA RLE 32 bits, origin top right, run across rows", "rle.tga",
                         [=](const QString &) { return tgaFile(layout, packets); }, kWidth, kHeight,
                         {linear(a), linear(a), linear(a), linear(a), linear(d), linear(c), linear(b), linear(a)},
                         "Format: RGBA\nType: UBYTE"});
    }
    {
        TgaLayout layout;
        layout.type = 3;
        layout.bits = 8;
        static const int greys[kHeight][kWidth] = {{0, 255, 128, 64}, {200, 10, 90, 170}};
        const QByteArray pixels = tgaPixels(0, [&](int x, int y) { return bytes({greys[y][x]}); });
        cases.push_back({"TGA grey", "grey.tga", [=](const QString &) { return tgaFile(layout, pixels); }, kWidth,
                         kHeight,
                         picture([&](int x, int y) {
                             // The one stored byte is expected in all three channels.
                             const float g = greys[y][x] / 255.0f;
                             return LinearRgb{g, g, g};
                         }),
                         "Format: RGB\nType: UBYTE"});
    }
    return cases;
}

// ---------------------------------------------------------------------------
// Value range and the formats of the second decoders

// Radiance RGBE: a mantissa byte per channel and one shared exponent; a
// mantissa m stands for the middle of its step, (m + 0.5) / 256.
struct Rgbe {
    int r, g, b, e;
    LinearRgb value() const
    {
        // 136 is the exponent bias of 128 plus 8 for the division by 256. With e = 129 a mantissa
        // of 128 gives 128.5 / 128, about 1.004.
        const float scale = std::ldexp(1.0f, e - 136);
        return {(r + 0.5f) * scale, (g + 0.5f) * scale, (b + 0.5f) * scale};
    }
};

// The float pictures are six pixels wide. Values past the largest half float
// sit beside neighbours that show white (or black, for negative ones), so
// that however little of them the texture's filtering lets into the
// neighbours' centres, the values read back there stay what they are.
constexpr int kFloatWidth = 6;

DecoderCase radianceCase()
{
    // e = 128 scales by 1/256, 129 by 1/128 (white), 144 by 128 (32896, past
    // white, inside the half range), 157 and 160 by 2^21 and 2^24, far past
    // the largest half float (65504).
    static const Rgbe pixels[kHeight][kFloatWidth] = {
        {{128, 64, 32, 128}, {192, 128, 64, 128}, {128, 128, 128, 129}, {255, 255, 255, 157}, {128, 128, 128, 144},
         {250, 200, 255, 153}},
        {{64, 128, 192, 128}, {32, 224, 96, 128}, {128, 128, 128, 129}, {255, 1, 1, 160}, {200, 100, 50, 150},
         {128, 128, 128, 145}}};
    // The last header line gives rows from the top and columns from the left, and its numbers must
    // match kHeight and kFloatWidth. Rows narrower than eight pixels are stored flat, four bytes
    // per pixel, although the format is named as run-length coded.
    QByteArray file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 6\n");
    for (const auto &row : pixels)
        for (const Rgbe &p : row)
            file += bytes({p.r, p.g, p.b, p.e});
    return {"Radiance HDR with values past the half-float range", "bright.hdr",
            [=](const QString &) { return file; }, kFloatWidth, kHeight,
            picture([](int x, int y) { return pixels[y][x].value(); }, kFloatWidth), "Format: RGB\nType: FLOAT"};
}

// Shared by the TIFF and the OpenEXR cases. Columns 0 and 5 hold values beyond ±65504, which
// become infinities in files with half samples, while the expected picture keeps the float
// numbers.
const LinearRgb kFloatPixels[kHeight][kFloatWidth] = {
    {{-3e6f, -1e5f, -7e4f}, {0, 0, 0}, {0.1f, 0.2f, 0.3f}, {0.7f, 0.4f, 0.0f}, {1, 1, 1}, {2.5e6f, 1e5f, 7e4f}},
    {{-7e4f, -2e6f, -1e6f}, {0, 0, 0}, {0.3333f, 0.6667f, 0.1234f}, {0.05f, 0.95f, 0.5f}, {1, 1, 1}, {1e6f, 3e6f, 7e4f}}};

std::vector<LinearRgb> floatPicture()
{
    return picture([](int x, int y) { return kFloatPixels[y][x]; }, kFloatWidth);
}

} // namespace

// Returns an empty array if Qt cannot write the file, for instance when its TIFF plugin is not
// installed.
QByteArray floatTiffFile(const QString &directory)
{
    QImage image(kFloatWidth, kHeight, QImage::Format_RGBA32FPx4);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<float *>(image.scanLine(y));
        for (int x = 0; x < kFloatWidth; ++x) {
            const LinearRgb &p = kFloatPixels[y][x];
            row[4 * x + 0] = p.r;
            row[4 * x + 1] = p.g;
            row[4 * x + 2] = p.b;
            // This image format holds colours already multiplied by alpha, so an alpha of 1 keeps
            // them as they are in the table.
            row[4 * x + 3] = 1.0f;
        }
    }
    const QString path = QDir(directory).filePath("written.tif");
    return image.save(path, "tiff") ? takeFile(path) : QByteArray();
}

namespace {

// OpenEXR files through the library's own writers.
enum class ExrKind { HalfScanLines, FloatScanLines, HalfTiles, Luminance, SmallDataWindow, LargeDataWindow };

Imath::Box2i box(int x0, int y0, int x1, int y1)
{
    // Both corners belong to the box, so the display window of a 6 by 2 picture is (0, 0) to (5,
    // 1).
    return Imath::Box2i(Imath::V2i(x0, y0), Imath::V2i(x1, y1));
}

QByteArray exrFile(const QString &directory, ExrKind kind)
{
    const std::string path = QDir(directory).filePath("written.exr").toStdString();
    const Imath::Box2i display = box(0, 0, kFloatWidth - 1, kHeight - 1);
    // The small window covers columns 2 and 3 of both rows. The large one adds one pixel on each
    // side and is 8 by 4, with its origin at (-1, -1).
    const Imath::Box2i data = kind == ExrKind::SmallDataWindow   ? box(2, 0, 3, 1)
                            : kind == ExrKind::LargeDataWindow ? box(-1, -1, kFloatWidth, kHeight)
                                                               : display;
    const int dataWidth = data.max.x - data.min.x + 1;
    const int dataHeight = data.max.y - data.min.y + 1;
    // Pixels outside the display window hold a colour that must not show.
    const auto valueAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kFloatWidth || y >= kHeight)
            return LinearRgb{0.9f, 0.1f, 0.9f};
        const LinearRgb p = kFloatPixels[y][x];
        return kind == ExrKind::Luminance ? LinearRgb{p.g, p.g, p.g} : p;
    };
    if (kind == ExrKind::FloatScanLines || kind == ExrKind::Luminance) {
        // Float channels through the general interface: R, G and B, or Y alone.
        const std::vector<const char *> names =
            kind == ExrKind::Luminance ? std::vector<const char *>{"Y"} : std::vector<const char *>{"R", "G", "B"};
        Imf::Header header(display, data);
        std::vector<std::vector<float>> channels(names.size());
        Imf::FrameBuffer frame;
        for (std::size_t c = 0; c < names.size(); ++c) {
            // Each channel is filled completely before its data() goes into the frame, since a
            // later push_back could move the buffer. The outer vector has its final size from the
            // start for the same reason.
            header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            for (int y = data.min.y; y <= data.max.y; ++y)
                for (int x = data.min.x; x <= data.max.x; ++x) {
                    const LinearRgb v = valueAt(x, y);
                    channels[c].push_back(c == 0 ? v.r : c == 1 ? v.g : v.b);
                }
            // OpenEXR expects the address of pixel (0, 0) here. The start of the buffer is that
            // address because both kinds that come this way use the display window as data window;
            // one with another origin would need the shift made for `base` below.
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char *>(channels[c].data()), sizeof(float),
                                              sizeof(float) * std::size_t(dataWidth)));
        }
        Imf::OutputFile out(path.c_str(), header);
        out.setFrameBuffer(frame);
        out.writePixels(dataHeight);
    } else {
        Imf::Array2D<Imf::Rgba> pixels(dataHeight, dataWidth);
        for (int y = data.min.y; y <= data.max.y; ++y)
            for (int x = data.min.x; x <= data.max.x; ++x) {
                const LinearRgb v = valueAt(x, y);
                // Rgba holds half floats, so values past their range turn into infinities here.
                pixels[y - data.min.y][x - data.min.x] = Imf::Rgba(v.r, v.g, v.b, 1.0f);
            }
        // Moves the pointer so that base[x + y * dataWidth] finds pixel (x, y) in data window
        // coordinates. For the large window the shift is +1 + 8 = 9, and the library's (-1, -1)
        // lands on pixels[0][0] again.
        Imf::Rgba *base = &pixels[0][0] - data.min.x - data.min.y * dataWidth;
        if (kind == ExrKind::HalfTiles) {
            // Tiles of 3 by 1 pixels split the picture into two columns and two rows of tiles, so
            // a reader must put several together in both directions. writeTiles takes the last
            // index inclusively, hence the - 1.
            Imf::TiledRgbaOutputFile out(path.c_str(), Imf::Header(display, data), Imf::WRITE_RGBA, 3, 1,
                                         Imf::ONE_LEVEL);
            out.setFrameBuffer(base, 1, std::size_t(dataWidth));
            out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
        } else {
            Imf::RgbaOutputFile out(path.c_str(), Imf::Header(display, data), Imf::WRITE_RGBA);
            out.setFrameBuffer(base, 1, std::size_t(dataWidth));
            out.writePixels(dataHeight);
        }
    }
    // The output files are local to the blocks above and are finished and closed by their
    // destructors. Reading them back inside those blocks could give an incomplete file.
    return takeFile(QString::fromStdString(path));
}

DecoderCase exrCase(const std::string &what, ExrKind kind)
{
    std::vector<LinearRgb> expected = floatPicture();
    if (kind == ExrKind::Luminance) {
        // The file holds the green values as its single Y channel, so a reader has to spread them
        // over all three colours.
        for (LinearRgb &p : expected)
            p = {p.g, p.g, p.g};
    }
    if (kind == ExrKind::SmallDataWindow) {
        // Columns 0, 1, 4 and 5 lie in the display window but have no data, so they must come out
        // black. The large window needs no change here: its extra border has to be cropped away.
        for (int y = 0; y < kHeight; ++y)
            for (int x : {0, 1, 4, 5})
                expected[std::size_t(y * kFloatWidth + x)] = kBlack;
    }
    return {what, "picture.exr", [=](const QString &directory) { return exrFile(directory, kind); }, kFloatWidth,
            kHeight,
            expected, "Format: RGBA\nType: FLOAT"};
}

} // namespace

// Gives code outside this file a way to the exrFile of the unnamed namespace.
QByteArray halfExrFile(const QString &directory)
{
    return exrFile(directory, ExrKind::HalfScanLines);
}

std::vector<DecoderCase> decoderCases()
{
    std::vector<DecoderCase> cases = bmpCases();
    // The temporary vector lives until the loop ends, so its cases can be moved out instead of
    // copied.
    for (DecoderCase &c : tgaCases())
        cases.push_back(std::move(c));
    cases.push_back(radianceCase());
    // The function itself is passed, not its result, so the TIFF is written when the case asks for
    // its bytes. This and the OpenEXR cases need a writable directory; the others ignore the
    // argument.
    cases.push_back({"TIFF with 32-bit float samples", "float.tif", floatTiffFile, kFloatWidth, kHeight,
                     floatPicture(),
                     "Format: RGBA\nType: FLOAT"});
    cases.push_back(exrCase("OpenEXR half, scan lines", ExrKind::HalfScanLines));
    cases.push_back(exrCase("OpenEXR float, scan lines", ExrKind::FloatScanLines));
    cases.push_back(exrCase("OpenEXR half, tiles", ExrKind::HalfTiles));
    cases.push_back(exrCase("OpenEXR float luminance", ExrKind::Luminance));
    cases.push_back(exrCase("OpenEXR data window inside the display window", ExrKind::SmallDataWindow));
    cases.push_back(exrCase("OpenEXR data window around the display window", ExrKind::LargeDataWindow));
    return cases;
}
