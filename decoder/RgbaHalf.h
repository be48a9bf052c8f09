#pragma once

#include "HalfFloat.h"
#include "PixelLayout.h"

#include <array>
#include <cstdint>
#include <vector>

// Turns decoded pixels into what the texture stores, RGBA half floats, row
// by row, with the values the driver's own conversion would give (see
// halfFromFloat for the one deliberate difference): unsigned integers
// normalised to 0..1, signed ones to -1..1, luminance spread over red,
// green and blue, a missing alpha made 1 and a missing colour 0.
class RgbaHalfRows {
public:
    using Texel = std::array<Half, 4>;

    // Pixels in any layout a texture upload takes (isUploadable). The
    // pixels must outlive this object.
    explicit RgbaHalfRows(const PixelUpload &source);
    // One byte per pixel, each an index into `palette`; an index past its
    // end reads as opaque black.
    RgbaHalfRows(int width, int height, const std::uint8_t *indices, std::vector<Texel> palette);

    // Whether this source can be converted at all.
    bool valid() const { return width_ > 0 && height_ > 0 && convert_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes row `row` (top first) as width() * 4 halves.
    void convertRow(int row, Half *out) const { convert_(*this, row, out); }

    // A palette entry as the texture holds it.
    static Texel texelFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

private:
    using RowConverter = void (*)(const RgbaHalfRows &, int, Half *);

    int width_ = 0;
    int height_ = 0;
    const unsigned char *pixels_ = nullptr;
    std::size_t rowBytes_ = 0;
    int channels_ = 0;
    // For each of R, G, B, A: the source channel, or kZero / kOne.
    std::array<int, 4> from_{};
    std::vector<Texel> palette_;
    RowConverter convert_ = nullptr;

    template <typename T>
    friend struct RowConversion;
    friend struct IndexedConversion;
    friend struct HalfComponents;
};
