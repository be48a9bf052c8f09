/*
 * Decodes a TGA file into a canvas and moves the finished canvas into image 0. The name and header
 * are judged first, and a mismatch there gives NotMine; failures after that give Damaged.
 * readHeader() fills a Targa, with the colour map already turned into colours, and the later steps
 * work from that and the file's bytes. readPixels() walks the pixels in file order, while
 * pixelAt() decodes each one and place() finds its spot on the canvas.
 */
#include "TgaReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr Colour16 kBlack{0, 0, 0, 0xffff};

enum ImageType : std::uint32_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRunLength = 8,  // added to one of the three
};

struct Targa {
    std::uint32_t type = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topDown = false;
    std::uint32_t firstEntry = 0;
    std::vector<Colour16> colourMap;
    std::size_t pixelOffset = 0;

    // Type 10 is 8 + 2, so clearing the run-length bit leaves kTrueColour. Other stray bits stay:
    // type 32 keeps its value and fails validLayout().
    std::uint32_t kind() const { return type & ~std::uint32_t(kRunLength); }
    bool runLength() const { return (type & kRunLength) != 0; }
    // Rounded up to whole bytes, so 15 bits take 2.
    std::size_t pixelBytes() const { return std::size_t(bitsPerPixel + 7) / 8; }
};

bool hasTgaExtension(const QByteArray &encodedName)
{
    const QByteArray lower = encodedName.toLower();
    for (const char *extension : {".tga", ".targa", ".icb", ".vda", ".vst"}) {
        if (lower.endsWith(extension))
            return true;
    }
    return false;
}

// A colour of 15, 16, 24 or 32 bits as TGA stores it, blue first. The top
// bit of a 16-bit colour is alpha only where the descriptor says so.
Colour16 colourAt(const unsigned char *p, int bits, bool withAlpha)
{
    if (bits <= 16) {
        // A little-endian word with five bits each of red, green and blue from bit 14 down: bytes
        // 00 7c give 0x7c00, which is red 31 and the rest 0.
        const std::uint32_t v = p[0] | std::uint32_t(p[1]) << 8;
        const std::uint16_t alpha = withAlpha && bits == 16 && !(v & 0x8000u) ? 0 : 0xffff;
        return Colour16{widenTo16(v >> 10 & 31u, 5), widenTo16(v >> 5 & 31u, 5), widenTo16(v & 31u, 5), alpha};
    }
    const std::uint16_t alpha = bits == 32 && withAlpha ? widenTo16(p[3], 8) : 0xffff;
    return Colour16{widenTo16(p[2], 8), widenTo16(p[1], 8), widenTo16(p[0], 8), alpha};
}

bool validLayout(const Targa &tga, std::uint32_t mapType, int mapBits)
{
    // The entry size matters even when the picture does not use the map, because it decides how
    // many bytes lie before the pixels.
    if (mapType > 1 || (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
        return false;
    switch (tga.kind()) {
    case kColourMapped:
        return mapType == 1 && (tga.bitsPerPixel == 8 || tga.bitsPerPixel == 16);
    case kTrueColour:
        return tga.bitsPerPixel == 15 || tga.bitsPerPixel == 16 || tga.bitsPerPixel == 24 || tga.bitsPerPixel == 32;
    case kGrey:
        return tga.bitsPerPixel == 8 || tga.bitsPerPixel == 16;
    default:
        return false;
    }
}

bool readHeader(const ByteSpan &file, Targa &tga)
{
    if (!file.has(0, kHeaderSize))
        return false;
    const std::uint32_t idLength = file.u8(0);
    const std::uint32_t mapType = file.u8(1);
    tga.type = file.u8(2);
    tga.firstEntry = file.le16(3);
    const std::uint32_t mapLength = file.le16(5);
    const int mapBits = static_cast<int>(file.u8(7));
    tga.width = static_cast<int>(file.le16(12));
    tga.height = static_cast<int>(file.le16(14));
    tga.bitsPerPixel = static_cast<int>(file.u8(16));
    const std::uint32_t descriptor = file.u8(17);
    tga.alphaBits = static_cast<int>(descriptor & 15u);
    tga.rightToLeft = (descriptor & 0x10u) != 0;
    tga.topDown = (descriptor & 0x20u) != 0;
    if (!validLayout(tga, mapType, mapBits))
        return false;
    // A colour map is skipped over in a file that does not use it.
    const std::size_t mapStart = kHeaderSize + idLength;
    const std::size_t entryBytes = mapType == 1 ? std::size_t(mapBits + 7) / 8 : 0;
    // With a 10-byte id and 256 entries of 24 bits, the pixels start at 18 + 10 + 768 = 796.
    tga.pixelOffset = mapStart + entryBytes * mapLength;
    if (tga.kind() == kColourMapped) {
        // Checked once for the whole map, before the loop reads its entries. A map cut short makes
        // the file NotMine, not Damaged.
        if (!file.has(mapStart, entryBytes * mapLength))
            return false;
        for (std::uint32_t i = 0; i < mapLength; ++i)
            tga.colourMap.push_back(colourAt(file.at(mapStart + i * entryBytes), mapBits, tga.alphaBits > 0));
    }
    return true;
}

Colour16 pixelAt(const Targa &tga, const unsigned char *p)
{
    switch (tga.kind()) {
    case kColourMapped: {
        // With firstEntry 16 and a map of 4 entries, indexes 16 to 19 find slots 0 to 3; others
        // give opaque black.
        const std::uint32_t index = tga.bitsPerPixel == 8 ? p[0] : p[0] | std::uint32_t(p[1]) << 8;
        // The map's first entry stands for index firstEntry.
        return index >= tga.firstEntry && index - tga.firstEntry < tga.colourMap.size()
                   ? tga.colourMap[index - tga.firstEntry]
                   : kBlack;
    }
    case kGrey: {
        const std::uint16_t grey = widenTo16(p[0], 8);
        return Colour16{grey, grey, grey, tga.bitsPerPixel == 16 ? widenTo16(p[1], 8) : std::uint16_t(0xffff)};
    }
    default:
        return colourAt(p, tga.bitsPerPixel, tga.alphaBits > 0);
    }
}

// Pixels come in the file's order; the origin bits say which corner that
// order starts from.
void place(const Targa &tga, DecodedCanvas &canvas, std::size_t index, const Colour16 &colour)
{
    const int fileColumn = static_cast<int>(index % std::size_t(tga.width));
    const int fileRow = static_cast<int>(index / std::size_t(tga.width));
    // In a picture 4 wide and 3 high, index 1 is column 1 of file row 0. With neither origin bit
    // set it lands in column 1, row 2; rightToLeft would make that column 2.
    canvas.set(tga.rightToLeft ? tga.width - 1 - fileColumn : fileColumn,
               tga.topDown ? fileRow : tga.height - 1 - fileRow, colour);
}

// false: the data ran out before the last pixel.
bool readPixels(const ByteSpan &file, const Targa &tga, DecodedCanvas &canvas)
{
    const std::size_t total = std::size_t(tga.width) * std::size_t(tga.height);
    const std::size_t size = tga.pixelBytes();
    std::size_t at = tga.pixelOffset;
    if (!tga.runLength()) {
        if (!file.has(at, total * size))
            return false;
        for (std::size_t i = 0; i < total; ++i)
            place(tga, canvas, i, pixelAt(tga, file.at(at + i * size)));
        return true;
    }
    // Packets may run on from one row into the next.
    for (std::size_t i = 0; i < total;) {
        if (!file.has(at, 1))
            return false;
        const std::uint32_t header = file.u8(at++);
        // The low seven bits hold the count less one: 0x83 is one stored pixel repeated 4 times,
        // 0x03 is 4 stored pixels. A packet reaching past the last pixel is cut to what is left.
        const std::size_t count = std::min<std::size_t>((header & 0x7fu) + 1, total - i);
        const bool repeated = (header & 0x80u) != 0;
        if (!file.has(at, repeated ? size : count * size))
            return false;
        for (std::size_t k = 0; k < count; ++k, ++i)
            place(tga, canvas, i, pixelAt(tga, file.at(repeated ? at : at + k * size)));
        at += repeated ? size : count * size;
    }
    return true;
}

} // namespace

ReadResult readTgaIntoImage0(const ByteSpan &file, const QByteArray &encodedName)
{
    Targa tga;
    if (!hasTgaExtension(encodedName) || !readHeader(file, tga))
        return ReadResult::NotMine;
    const bool mapped = tga.kind() == kColourMapped;
    // A 16-bit grey picture has alpha even when the descriptor declares no alpha bits, since
    // pixelAt() takes its second byte as alpha.
    const bool withAlpha = mapped || tga.alphaBits > 0 || (tga.kind() == kGrey && tga.bitsPerPixel == 16);
    const std::size_t total = std::size_t(tga.width) * std::size_t(tga.height);
    // Comes before the canvas is allocated, so a short file with large dimensions is turned down
    // first. What a run-length file needs shows only as its packets are read, so readPixels()
    // checks that.
    if (!tga.runLength() && !file.has(tga.pixelOffset, total * tga.pixelBytes()))
        return ReadResult::Damaged;
    // Colour-mapped pictures reach the texture as RGBA floats, as DevIL's
    // would; 5-bit channels as 16 bits, which keep them to a 10-bit level.
    const DecodedCanvas::Samples samples = mapped                ? DecodedCanvas::Samples::Floats
                                         : tga.bitsPerPixel <= 16 && tga.kind() == kTrueColour
                                             ? DecodedCanvas::Samples::Shorts
                                             : DecodedCanvas::Samples::Bytes;
    DecodedCanvas canvas;
    if (!canvas.allocate(tga.width, tga.height, samples, withAlpha))
        return ReadResult::Damaged;
    // A file whose data runs out never reaches moveIntoImage0().
    return readPixels(file, tga, canvas) && canvas.moveIntoImage0() ? ReadResult::Decoded : ReadResult::Damaged;
}
