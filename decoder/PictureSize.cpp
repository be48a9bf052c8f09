#include "PictureSize.h"

#include <cstring>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool plausible(std::uint32_t width, std::uint32_t height)
{
    return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF;
}

// The IHDR chunk comes first, right after the signature.
bool pngSize(const ByteSpan &file, int &width, int &height)
{
    if (!file.has(0, 24) || std::memcmp(file.at(0), kPngSignature, sizeof kPngSignature) != 0
        || std::memcmp(file.at(12), "IHDR", 4) != 0)
        return false;
    const std::uint32_t w = file.be32(16);
    const std::uint32_t h = file.be32(20);
    if (!plausible(w, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Markers from the start of the file to the first start-of-frame: every
// one but the standalone ones carries its own length.
bool jpegSize(const ByteSpan &file, int &width, int &height)
{
    if (file.u8(0) != 0xFF || file.u8(1) != 0xD8)
        return false;
    std::size_t at = 2;
    while (file.has(at, 4)) {
        if (file.u8(at) != 0xFF)
            return false;
        const std::uint32_t marker = file.u8(at + 1);
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length of their own
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)  // end of image, or scan data before any frame
            return false;
        const std::uint32_t length = file.be16(at + 2);
        // Start of frame, any coding, but not DHT (C4), JPG (C8) or DAC (CC).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || !file.has(at + 2, 7))
                return false;
            const std::uint32_t h = file.be16(at + 5);
            const std::uint32_t w = file.be16(at + 7);
            // A height of 0 is left to a later marker (DNL): not known here.
            if (!plausible(w, h))
                return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

} // namespace

bool pictureSizeFromHeader(const ByteSpan &file, int &width, int &height)
{
    return pngSize(file, width, height) || jpegSize(file, width, height);
}
