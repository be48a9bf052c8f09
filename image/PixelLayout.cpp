/*
 * Turns a pixel format and component type into sizes and multiplies them with the dimensions. An
 * unknown format or type counts as 0, which makes the whole byte count 0.
 */
#include "PixelLayout.h"

#include <IL/il.h>

int componentCount(unsigned format)
{
    switch (format) {
    case IL_ALPHA:
    case IL_LUMINANCE:
        return 1;
    case IL_LUMINANCE_ALPHA:
        return 2;
    case IL_RGB:
    case IL_BGR:
        return 3;
    case IL_RGBA:
    case IL_BGRA:
        return 4;
    default:
        return 0;
    }
}

int componentBytes(unsigned type)
{
    switch (type) {
    case IL_BYTE:
    case IL_UNSIGNED_BYTE:
        return 1;
    case IL_SHORT:
    case IL_UNSIGNED_SHORT:
    case IL_HALF:
        return 2;
    case IL_INT:
    case IL_UNSIGNED_INT:
    case IL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

std::uint64_t imageByteCount(int width, int height, unsigned format, unsigned type)
{
    // A negative dimension would become a huge factor once unsigned.
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before multiplying: 40000 x 30000 RGBA bytes make 4800000000, more than 32 bits
    // hold.
    return std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(componentCount(format))
         * std::uint64_t(componentBytes(type));
}
