#pragma once

#include <cstdint>

// Pixel layouts by the numbers a GL texture upload takes them, which DevIL
// shares and the decoder's hand-over carries: both sides of the process
// boundary speak of a picture's layout in these, and neither needs the
// other's library to name one.
namespace Pixels {
constexpr unsigned kFormatAlpha = 0x1906;
constexpr unsigned kFormatRgb = 0x1907;
constexpr unsigned kFormatRgba = 0x1908;
constexpr unsigned kFormatLuminance = 0x1909;
constexpr unsigned kFormatLuminanceAlpha = 0x190A;
constexpr unsigned kFormatBgr = 0x80E0;
constexpr unsigned kFormatBgra = 0x80E1;

constexpr unsigned kTypeByte = 0x1400;
constexpr unsigned kTypeUnsignedByte = 0x1401;
constexpr unsigned kTypeShort = 0x1402;
constexpr unsigned kTypeUnsignedShort = 0x1403;
constexpr unsigned kTypeInt = 0x1404;
constexpr unsigned kTypeUnsignedInt = 0x1405;
constexpr unsigned kTypeFloat = 0x1406;
constexpr unsigned kTypeDouble = 0x140A;
constexpr unsigned kTypeHalf = 0x140B;
} // namespace Pixels

// What the renderer's setImage needs: rows follow one another without gaps,
// the top row first.
struct PixelUpload {
    int width = 0;
    int height = 0;
    const void *pixels = nullptr;
    unsigned format = 0;  // one of Pixels::kFormat...
    unsigned type = 0;    // one of Pixels::kType...
};

// Whether a texture upload can take pixels of this format and component type
// as they are.
bool isUploadable(unsigned format, unsigned type);

// Sizes of the layouts a texture upload takes. Zero for anything else, and
// for a byte count that does not fit 64 bits.
int componentCount(unsigned format);
int componentBytes(unsigned type);
std::uint64_t imageByteCount(int width, int height, unsigned format, unsigned type);
