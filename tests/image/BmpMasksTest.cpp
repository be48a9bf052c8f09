// Bitmaps stored through channel masks are read by the size of their pixels,
// whatever the masks claim: a 16-bit file whose masks name three channels of
// eight bits is read two bytes a pixel, never past the end of its rows. Each
// file sits in a buffer exactly its size, so that a sanitizer build catches
// a read past it.
#include "BmpFile.h"
#include "BmpReader.h"
#include "LittleEndian.h"
#include "LoaderTest.h"

#include <IL/il.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 3;
constexpr int kHeight = 2;

struct MaskedFile {
    const char *what;
    int bits;
    std::uint32_t compression;  // 0: the default masks of 24 bits; 3: the ones given
    std::array<std::uint32_t, 3> masks;
    unsigned type;  // the layout the reader should choose
};

std::uint32_t pixelAt(int x, int y, int bits)
{
    const std::uint32_t value = 0x9e3779b9u * std::uint32_t(1 + x + kWidth * y);
    return bits == 32 ? value : value & ((1u << bits) - 1);
}

// A Windows bitmap, top row first; the last row without its padding, as the
// reader allows, so that the file ends where the last pixel does.
QByteArray maskedBmp(const MaskedFile &layout)
{
    QByteArray rows;
    const int bytesPerPixel = layout.bits / 8;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            for (int b = 0; b < bytesPerPixel; ++b)
                rows.append(static_cast<char>(pixelAt(x, y, layout.bits) >> (8 * b)));
        while (y + 1 < kHeight && rows.size() % 4 != 0)
            rows.append('\0');
    }
    QByteArray info;
    putLe32(info, 40);
    putLe32(info, kWidth);
    putLe32(info, static_cast<std::uint32_t>(-kHeight));
    putLe16(info, 1);
    putLe16(info, static_cast<std::uint32_t>(layout.bits));
    putLe32(info, layout.compression);
    for (int i = 0; i < 5; ++i)
        putLe32(info, 0);
    if (layout.compression == 3)
        for (std::uint32_t mask : layout.masks)
            putLe32(info, mask);
    return bmpFile(info, rows);
}

// What a channel holds, 0 to 1: its bits of the pixel over their largest value.
double channelValue(std::uint32_t pixel, std::uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask >> shift & 1u))
        ++shift;
    const std::uint64_t top = (mask >> shift) & 0xffffffffu;
    return top ? double((pixel & mask) >> shift) / double(top) : 0.0;
}

TEST_F(LoaderTest, MaskedPixelsAreReadByTheirOwnSize)
{
    const MaskedFile files[] = {
        {"16 bits, three masks of eight bits", 16, 3, {0xff00, 0x00ff, 0xff0000}, IL_UNSIGNED_SHORT},
        {"16 bits 5-6-5", 16, 3, {0xf800, 0x07e0, 0x001f}, IL_UNSIGNED_SHORT},
        {"32 bits, whole bytes", 32, 3, {0x00ff0000, 0x0000ff00, 0x000000ff}, IL_UNSIGNED_BYTE},
        {"32 bits, eight bits off the byte", 32, 3, {0x01fe0000, 0x0001fe00, 0x000001fe}, IL_UNSIGNED_SHORT},
        {"24 bits", 24, 0, {0xff0000, 0x00ff00, 0x0000ff}, IL_UNSIGNED_BYTE},
    };
    for (const MaskedFile &layout : files) {
        SCOPED_TRACE(layout.what);
        const QByteArray bytes = maskedBmp(layout);
        const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
        ASSERT_EQ(readBmpIntoImage0(ByteSpan(exact.data(), exact.size())), ReadResult::Decoded);
        ASSERT_EQ(ilGetInteger(IL_IMAGE_WIDTH), kWidth);
        ASSERT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), kHeight);
        ASSERT_EQ(ilGetInteger(IL_IMAGE_FORMAT), IL_RGB);
        ASSERT_EQ(unsigned(ilGetInteger(IL_IMAGE_TYPE)), layout.type);
        const auto *data = ilGetData();
        const bool shorts = layout.type == IL_UNSIGNED_SHORT;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const std::size_t at = (std::size_t(y) * kWidth + std::size_t(x)) * 3 + std::size_t(c);
                    const double got = shorts ? reinterpret_cast<const std::uint16_t *>(data)[at] / 65535.0
                                              : data[at] / 255.0;
                    EXPECT_NEAR(got, channelValue(pixelAt(x, y, layout.bits), layout.masks[std::size_t(c)]), 1e-4)
                        << "pixel " << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

} // namespace
