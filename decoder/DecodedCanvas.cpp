/*
 * Holds a picture as one tightly packed block of samples and hands it to DevIL at the end. A
 * reader calls allocate first, which fixes the size, sample type and channel count that later
 * offsets are computed from, then fills pixels through set, setFloats or byteRow, then calls
 * moveIntoImage0. The writing methods check neither coordinates nor sample type, so the reader has
 * to match both.
 */
#include "DecodedCanvas.h"

#include <IL/il.h>

#include <cstdlib>
#include <cstring>

std::uint16_t widenTo16(std::uint32_t value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 16)
        return static_cast<std::uint16_t>(value >> (bits - 16));
    // Copies of the value are laid end to end from bit 15 down, the last one cut off at bit 0. For
    // 5 bits and value 16 the shifts are 11, 6, 1 and -4, giving 0x8000 | 0x400 | 0x20 | 1 =
    // 0x8421.
    std::uint32_t wide = 0;
    for (int shift = 16 - bits; shift > -bits; shift -= bits)
        wide |= shift >= 0 ? value << shift : value >> -shift;
    return static_cast<std::uint16_t>(wide);
}

void DecodedCanvas::FreeDeleter::operator()(void *p) const
{
    std::free(p);
}

bool DecodedCanvas::allocate(int width, int height, Samples samples, bool withAlpha)
{
    // Negative sides must be refused before the casts below turn them into huge unsigned sizes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || std::uint64_t(width) * std::uint64_t(height) > kMaxPixels)
        return false;
    const std::size_t sampleBytes = samples == Samples::Bytes ? 1 : samples == Samples::Shorts ? 2 : 4;
    channels_ = withAlpha ? 4 : 3;
    pixels_.reset(static_cast<unsigned char *>(
        std::calloc(std::size_t(width) * std::size_t(height), std::size_t(channels_) * sampleBytes)));
    width_ = width;
    height_ = height;
    samples_ = samples;
    return pixels_ != nullptr;
}

void DecodedCanvas::set(int x, int y, const Colour16 &colour)
{
    // On a canvas of three channels the loop stops before alpha, which is dropped.
    const std::uint16_t channels[4] = {colour.r, colour.g, colour.b, colour.a};
    const std::size_t count = std::size_t(channels_);
    const std::size_t first = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * count;
    for (std::size_t c = 0; c < count; ++c) {
        switch (samples_) {
        case Samples::Bytes:
            pixels_[first + c] = static_cast<unsigned char>(channels[c] >> 8);
            break;
        case Samples::Shorts:
            std::memcpy(pixels_.get() + (first + c) * 2, &channels[c], 2);
            break;
        case Samples::Floats: {
            const float value = channels[c] / 65535.0f;
            std::memcpy(pixels_.get() + (first + c) * 4, &value, 4);
            break;
        }
        }
    }
}

void DecodedCanvas::setFloats(int x, int y, const float *channels)
{
    const std::size_t first = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * std::size_t(channels_);
    std::memcpy(pixels_.get() + first * sizeof(float), channels, std::size_t(channels_) * sizeof(float));
}

unsigned char *DecodedCanvas::byteRow(int y)
{
    return pixels_.get() + std::size_t(y) * std::size_t(width_) * std::size_t(channels_);
}

bool DecodedCanvas::moveIntoImage0()
{
    if (!pixels_)
        return false;
    const ILenum type = samples_ == Samples::Bytes    ? IL_UNSIGNED_BYTE
                      : samples_ == Samples::Shorts ? IL_UNSIGNED_SHORT
                                                    : IL_FLOAT;
    ilBindImage(0);
    const bool taken = ilTexImage(static_cast<ILuint>(width_), static_cast<ILuint>(height_), 1,
                                  static_cast<ILubyte>(channels_), channels_ == 4 ? IL_RGBA : IL_RGB, type,
                                  pixels_.get());
    // The block is freed whether or not DevIL took the picture, so a second call returns false.
    pixels_.reset();
    return taken;
}
