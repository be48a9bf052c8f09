#include "BmpReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,   // Huffman 1D in an OS/2 2.x file
    kRle24 = 4,       // JPEG in a Windows file with 0 bits a pixel
    kAlphaBitfields = 6,
};

constexpr std::size_t kFileHeaderSize = 14;
constexpr Colour16 kBlack{0, 0, 0, 0xffff};

// One channel's mask: where its bits sit and how many there are.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        while (!(mask >> shift & 1u))
            ++shift;
        for (std::uint32_t rest = mask >> shift; rest; rest >>= 1)
            ++bits;
    }
    std::uint16_t of(std::uint32_t pixel) const { return widenTo16((pixel & mask) >> shift, bits); }
};

struct Bitmap {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::size_t pixelOffset = 0;
    Channel red, green, blue, alpha;
    std::vector<Colour16> palette;

    bool indexed() const { return bitsPerPixel <= 8; }
    Colour16 entry(std::uint32_t index) const { return index < palette.size() ? palette[index] : kBlack; }
    Colour16 direct(std::uint32_t pixel) const
    {
        return Colour16{red.of(pixel), green.of(pixel), blue.of(pixel), alpha.mask ? alpha.of(pixel) : std::uint16_t(0xffff)};
    }
    // Picture row of a row counted in the file's order.
    int pictureRow(int fileRow) const { return topDown ? fileRow : height - 1 - fileRow; }
};

bool isWindowsHeader(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void readPalette(const ByteSpan &file, Bitmap &bmp, std::size_t start, std::size_t entrySize, std::uint32_t used)
{
    std::size_t count = std::size_t(1) << bmp.bitsPerPixel;
    if (used > 0 && used < count)
        count = used;
    // Entries that would overlap the pixels or run off the file are not there.
    std::size_t end = file.size();
    if (bmp.pixelOffset > start && bmp.pixelOffset < end)
        end = bmp.pixelOffset;
    for (std::size_t i = 0; i < count && start + (i + 1) * entrySize <= end; ++i) {
        const std::size_t at = start + i * entrySize;
        bmp.palette.push_back(Colour16{widenTo16(file.u8(at + 2), 8), widenTo16(file.u8(at + 1), 8),
                                       widenTo16(file.u8(at), 8), 0xffff});
    }
}

bool validLayout(const Bitmap &bmp)
{
    switch (bmp.compression) {
    case kRgb:
        return bmp.bitsPerPixel == 1 || bmp.bitsPerPixel == 2 || bmp.bitsPerPixel == 4 || bmp.bitsPerPixel == 8
            || bmp.bitsPerPixel == 16 || bmp.bitsPerPixel == 24 || bmp.bitsPerPixel == 32;
    case kRle8:
        return bmp.bitsPerPixel == 8;
    case kRle4:
        return bmp.bitsPerPixel == 4;
    case kRle24:
        return bmp.bitsPerPixel == 24;
    case kBitfields:
    case kAlphaBitfields:
        return (bmp.bitsPerPixel == 16 || bmp.bitsPerPixel == 32) && bmp.red.mask && bmp.green.mask && bmp.blue.mask;
    default:
        return false;
    }
}

// false: not a bitmap this reader takes.
bool readHeaders(const ByteSpan &file, Bitmap &bmp)
{
    if (file.u8(0) != 'B' || file.u8(1) != 'M' || !file.has(0, kFileHeaderSize + 16))
        return false;
    bmp.pixelOffset = file.le32(10);
    const std::uint32_t headerSize = file.le32(14);
    const std::size_t info = kFileHeaderSize;
    std::uint32_t used = 0;
    std::size_t paletteStart = info + headerSize;
    std::size_t entrySize = 4;
    if (headerSize == 12) {
        // OS/2 1.x and Windows 2.x: 16-bit unsigned sizes, three-byte palette entries.
        bmp.width = static_cast<int>(file.le16(info + 4));
        bmp.height = static_cast<int>(file.le16(info + 6));
        bmp.bitsPerPixel = static_cast<int>(file.le16(info + 10));
        entrySize = 3;
    } else if (headerSize >= 16 && headerSize <= 256 && file.has(info, headerSize)) {
        bmp.width = static_cast<int>(static_cast<std::int32_t>(file.le32(info + 4)));
        const auto height = static_cast<std::int32_t>(file.le32(info + 8));
        if (height == INT32_MIN)
            return false;
        bmp.topDown = height < 0;
        bmp.height = bmp.topDown ? -height : height;
        bmp.bitsPerPixel = static_cast<int>(file.le16(info + 14));
        if (headerSize >= 20)
            bmp.compression = file.le32(info + 16);
        if (headerSize >= 36)
            used = file.le32(info + 32);
        const bool windows = isWindowsHeader(headerSize);
        if (!windows && bmp.compression == kBitfields)
            return false;  // OS/2 Huffman coding
        if (bmp.compression == kRle24 && bmp.bitsPerPixel != 24)
            return false;  // JPEG
        if (bmp.compression == kBitfields || bmp.compression == kAlphaBitfields) {
            // Masks sit in the larger headers, after the plain 40-byte one.
            const std::size_t masks = info + 40;
            const bool withAlpha = bmp.compression == kAlphaBitfields || headerSize >= 56;
            if (headerSize == 40)
                paletteStart += bmp.compression == kAlphaBitfields ? 16 : 12;
            bmp.red = Channel(file.le32(masks));
            bmp.green = Channel(file.le32(masks + 4));
            bmp.blue = Channel(file.le32(masks + 8));
            if (withAlpha)
                bmp.alpha = Channel(file.le32(masks + 12));
        }
    } else {
        return false;
    }
    if (bmp.compression == kRgb || bmp.compression == kRle24) {
        const bool sixteen = bmp.bitsPerPixel == 16;
        bmp.red = Channel(sixteen ? 0x7c00u : 0xff0000u);
        bmp.green = Channel(sixteen ? 0x03e0u : 0x00ff00u);
        bmp.blue = Channel(sixteen ? 0x001fu : 0x0000ffu);
    }
    if (!validLayout(bmp))
        return false;
    if (bmp.indexed())
        readPalette(file, bmp, paletteStart, entrySize, used);
    return true;
}

std::size_t rowBytes(const Bitmap &bmp)
{
    return (std::size_t(bmp.width) * std::size_t(bmp.bitsPerPixel) + 31) / 32 * 4;
}

std::uint32_t packedPixel(const unsigned char *row, int x, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 16:
        return row[2 * x] | std::uint32_t(row[2 * x + 1]) << 8;
    case 24:
        return row[3 * x] | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
    case 32:
        return row[4 * x] | std::uint32_t(row[4 * x + 1]) << 8 | std::uint32_t(row[4 * x + 2]) << 16
             | std::uint32_t(row[4 * x + 3]) << 24;
    default: {
        // Indices fill each byte from its high bits down.
        const std::size_t bit = std::size_t(x) * std::size_t(bitsPerPixel);
        const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
        return row[bit / 8] >> shift & ((1u << bitsPerPixel) - 1);
    }
    }
}

bool runLengthCoded(const Bitmap &bmp)
{
    return bmp.compression == kRle8 || bmp.compression == kRle4 || bmp.compression == kRle24;
}

// The last row's padding may be missing; its pixels may not.
bool uncompressedPixelsPresent(const ByteSpan &file, const Bitmap &bmp)
{
    const std::size_t lastRow = (std::size_t(bmp.width) * std::size_t(bmp.bitsPerPixel) + 7) / 8;
    return file.has(bmp.pixelOffset, rowBytes(bmp) * std::size_t(bmp.height - 1) + lastRow);
}

// Whether the pixels can go straight into a canvas of bytes: 24 or 32 bits a
// pixel, the size readByteChannels reads, each mask one whole byte of it.
// The masks alone are not enough: a 16-bit file may claim three of them.
bool byteChannelsFastPath(const Bitmap &bmp)
{
    if (bmp.bitsPerPixel != 24 && bmp.bitsPerPixel != 32)
        return false;
    const auto wholeByte = [&bmp](const Channel &channel) {
        return channel.shift % 8 == 0 && channel.shift + 8 <= bmp.bitsPerPixel
            && channel.mask == std::uint32_t(0xff) << channel.shift;
    };
    return wholeByte(bmp.red) && wholeByte(bmp.green) && wholeByte(bmp.blue)
        && (bmp.alpha.mask == 0 || wholeByte(bmp.alpha));
}

// Channels of eight bits each into a canvas of bytes, the common 24- and
// 32-bit files: shifted out of the pixel, with nothing to widen.
template <int kBitsPerPixel>
void readByteChannels(const unsigned char *row, const Bitmap &bmp, unsigned char *out)
{
    for (int x = 0; x < bmp.width; ++x) {
        const std::uint32_t pixel = packedPixel(row, x, kBitsPerPixel);
        *out++ = static_cast<unsigned char>((pixel & bmp.red.mask) >> bmp.red.shift);
        *out++ = static_cast<unsigned char>((pixel & bmp.green.mask) >> bmp.green.shift);
        *out++ = static_cast<unsigned char>((pixel & bmp.blue.mask) >> bmp.blue.shift);
        if (bmp.alpha.mask)
            *out++ = static_cast<unsigned char>((pixel & bmp.alpha.mask) >> bmp.alpha.shift);
    }
}

void readUncompressed(const ByteSpan &file, const Bitmap &bmp, DecodedCanvas &canvas)
{
    const std::size_t stride = rowBytes(bmp);
    for (int fileRow = 0; fileRow < bmp.height; ++fileRow) {
        const unsigned char *row = file.at(bmp.pixelOffset + std::size_t(fileRow) * stride);
        const int y = bmp.pictureRow(fileRow);
        if (canvas.samples() == DecodedCanvas::Samples::Bytes) {
            if (bmp.bitsPerPixel == 24)
                readByteChannels<24>(row, bmp, canvas.byteRow(y));
            else
                readByteChannels<32>(row, bmp, canvas.byteRow(y));
            continue;
        }
        for (int x = 0; x < bmp.width; ++x) {
            const std::uint32_t pixel = packedPixel(row, x, bmp.bitsPerPixel);
            canvas.set(x, y, bmp.indexed() ? bmp.entry(pixel) : bmp.direct(pixel));
        }
    }
}

// Run-length coded rows: runs, absolute stretches, ends of line, jumps and
// the end of the bitmap. Pixels the codes skip stay black. false: the data
// ran out before the picture was complete.
bool readRunLengths(const ByteSpan &file, const Bitmap &bmp, DecodedCanvas &canvas)
{
    const int bits = bmp.compression == kRle24 ? 24 : bmp.compression == kRle8 ? 8 : 4;
    std::size_t at = bmp.pixelOffset;
    int x = 0;
    int fileRow = 0;
    // Whatever lies past the row's end is dropped.
    const auto put = [&](const Colour16 &colour) {
        if (x >= bmp.width)
            return;
        canvas.set(x, bmp.pictureRow(fileRow), colour);
        ++x;
    };
    const auto colourAt = [&](std::size_t offset, int nibble) {
        if (bits == 24)
            return bmp.direct(packedPixel(file.at(offset), 0, 24));
        const std::uint32_t byte = file.u8(offset);
        return bmp.entry(bits == 8 ? byte : nibble == 0 ? byte >> 4 : byte & 15u);
    };
    while (fileRow < bmp.height) {
        if (!file.has(at, 2))
            return false;
        const std::uint32_t count = file.u8(at);
        const std::uint32_t code = file.u8(at + 1);
        if (count > 0) {
            const std::size_t colourBytes = bits == 24 ? 3 : 1;
            if (!file.has(at + 1, colourBytes))
                return false;
            for (std::uint32_t i = 0; i < count; ++i)
                put(colourAt(at + 1, int(i % 2)));
            at += 1 + colourBytes;
        } else if (code == 0) {
            x = 0;
            ++fileRow;
            at += 2;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (!file.has(at + 2, 2))
                return false;
            x = std::min(x + static_cast<int>(file.u8(at + 2)), bmp.width);
            fileRow += static_cast<int>(file.u8(at + 3));
            at += 4;
        } else {
            const std::size_t dataBytes = bits == 24 ? 3 * code : bits == 8 ? code : (code + 1) / 2;
            const std::size_t padded = (dataBytes + 1) / 2 * 2;
            if (!file.has(at + 2, padded))
                return false;
            for (std::uint32_t i = 0; i < code; ++i) {
                const std::size_t offset = bits == 24 ? 3 * i : bits == 8 ? i : i / 2;
                put(colourAt(at + 2 + offset, int(i % 2)));
            }
            at += 2 + padded;
        }
    }
    return true;
}

} // namespace

ReadResult readBmpIntoImage0(const ByteSpan &file)
{
    Bitmap bmp;
    if (!readHeaders(file, bmp))
        return ReadResult::NotMine;
    // Palette pictures reach the texture as RGBA floats, as DevIL's would.
    // Channels of other than 8 bits go as 16 bits: 5 bits widened to 8 would
    // land up to three 10-bit levels off the value the file holds.
    const DecodedCanvas::Samples samples = bmp.indexed()            ? DecodedCanvas::Samples::Floats
                                         : byteChannelsFastPath(bmp) ? DecodedCanvas::Samples::Bytes
                                                                     : DecodedCanvas::Samples::Shorts;
    // The canvas first: it bounds the sides, and with them every size the
    // presence check below computes.
    DecodedCanvas canvas;
    if (!canvas.allocate(bmp.width, bmp.height, samples, bmp.indexed() || bmp.alpha.mask != 0)
        || (!runLengthCoded(bmp) && !uncompressedPixelsPresent(file, bmp)))
        return ReadResult::Damaged;
    if (runLengthCoded(bmp)) {
        if (!readRunLengths(file, bmp, canvas))
            return ReadResult::Damaged;
    } else {
        readUncompressed(file, bmp, canvas);
    }
    return canvas.moveIntoImage0() ? ReadResult::Decoded : ReadResult::Damaged;
}
