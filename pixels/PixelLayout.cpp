/*
 * Translates GL format and type numbers into sizes. A zero from either lookup means the number is
 * not handled, and both the upload check and the image size rest on that zero.
 */
#include "PixelLayout.h"

using namespace Pixels;

bool isUploadable(unsigned format, unsigned type)
{
    return componentCount(format) > 0 && componentBytes(type) > 0;
}

int componentCount(unsigned format)
{
    switch (format) {
    case kFormatAlpha:
    case kFormatLuminance:
        return 1;
    case kFormatLuminanceAlpha:
        return 2;
    case kFormatRgb:
    case kFormatBgr:
        return 3;
    case kFormatRgba:
    case kFormatBgra:
        return 4;
    default:
        return 0;
    }
}

int componentBytes(unsigned type)
{
    switch (type) {
    case kTypeByte:
    case kTypeUnsignedByte:
        return 1;
    case kTypeShort:
    case kTypeUnsignedShort:
    case kTypeHalf:
        return 2;
    case kTypeInt:
    case kTypeUnsignedInt:
    case kTypeFloat:
        return 4;
    // kTypeDouble ends up here too, so doubles count as not uploadable and have no image size.
    default:
        return 0;
    }
}

std::uint64_t imageByteCount(int width, int height, unsigned format, unsigned type)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Two sides of up to 2^31 and 16 bytes a pixel can pass 2^64.
    std::uint64_t texels = 0;
    std::uint64_t bytes = 0;
    // An unhandled format or type makes the factor 0 and so the result 0; 3 x 2 RGB halves give 6
    // * (3 * 2) = 36.
    if (__builtin_mul_overflow(std::uint64_t(width), std::uint64_t(height), &texels)
        || __builtin_mul_overflow(texels, std::uint64_t(componentCount(format) * componentBytes(type)), &bytes))
        return 0;
    return bytes;
}
