/*
 * Widens short sample codes to 16 bits, and splices a chunk into a finished PNG held in memory to
 * say how many of those bits count. The chunk is put together from big-endian numbers and a
 * table-driven CRC; the image data is neither decoded nor recompressed.
 */
#include "PngSignificantBits.h"

#include <array>
#include <cstring>

namespace {

const char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kSignatureSize = 8;
// Length, type, 13 bytes of data and CRC.
constexpr std::size_t kHeaderChunkSize = 4 + 4 + 13 + 4;

// The CRC of PNG chunks (ISO 3309), over the chunk's type and data.
std::uint32_t chunkCrc(const std::string &bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

std::string bigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

} // namespace

std::uint16_t widenedCode(int code, int bits)
{
    // With 0 bits the loop below would never advance.
    if (bits <= 0 || bits >= 16)
        return static_cast<std::uint16_t>(code);
    std::uint32_t wide = 0;
    // For 5 bits the shifts are 11, 6, 1 and -4, so code 31 gives 63488 + 1984 + 62 + 1 = 65535.
    for (int shift = 16 - bits; shift > -bits; shift -= bits)
        wide |= shift >= 0 ? std::uint32_t(code) << shift : std::uint32_t(code) >> -shift;
    return static_cast<std::uint16_t>(wide);
}

bool markSignificantBits(std::string &png, int bits)
{
    if (png.size() < kSignatureSize + kHeaderChunkSize || png.compare(0, kSignatureSize, kSignature) != 0
        || png.compare(kSignatureSize + 4, 4, "IHDR") != 0)
        return false;
    const std::string typeAndData = std::string("sBIT") + char(bits) + char(bits) + char(bits);
    // The length of 3 counts the data alone, while the CRC covers the type as well.
    png.insert(kSignatureSize + kHeaderChunkSize, bigEndian(3) + typeAndData + bigEndian(chunkCrc(typeAndData)));
    return true;
}
