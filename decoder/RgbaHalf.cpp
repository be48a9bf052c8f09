/*
 * Converts decoded pixels, one row at a time, to four half floats per pixel. The constructors
 * check the source once, work out the row stride and store a pointer to the converter for that
 * kind of pixel; convertRow() only calls through it. Unsigned bytes and palette colours come from
 * one shared table, source half floats are copied, and other components pass through floats.
 * Converters keep nothing from one row to the next, so rows can be converted in any order.
 */
#include "RgbaHalf.h"

#include "NormalisedCode.h"
#include "PixelLayout.h"

#include <IL/il.h>

#include <algorithm>
#include <cstring>

namespace {

// Negative, so that neither marker can be mistaken for a channel index: the converters tell a real
// source from a constant by its sign.
constexpr int kZero = -1;
constexpr int kOne = -2;
// Pixels staged as floats at a time: small enough to stay in the L1 cache.
constexpr int kBlockPixels = 256;

// Where each of R, G, B, A comes from, as the GL spreads a pixel transfer
// format over an RGBA texture.
bool channelSources(unsigned format, std::array<int, 4> &from)
{
    // Entry c names the source component that output channel c reads. For IL_BGR, red comes from
    // component 2, the third one, and alpha is filled with 1.
    switch (format) {
    case IL_RGB: from = {0, 1, 2, kOne}; return true;
    case IL_RGBA: from = {0, 1, 2, 3}; return true;
    case IL_BGR: from = {2, 1, 0, kOne}; return true;
    case IL_BGRA: from = {2, 1, 0, 3}; return true;
    case IL_LUMINANCE: from = {0, 0, 0, kOne}; return true;
    case IL_LUMINANCE_ALPHA: from = {0, 0, 0, 1}; return true;
    case IL_ALPHA: from = {kZero, kZero, kZero, 0}; return true;
    default: return false;
    }
}

// The driver turns normalised integers into floats this way before rounding
// them to halves.
float normalised(std::uint16_t value) { return normalisedValue(value); }
// Two's complement reaches one step further below zero than above: -128 / 127 is about -1.008,
// which the clamp makes -1, the same as -127.
float normalised(std::int8_t value) { return std::max(static_cast<float>(value) / 127.0f, -1.0f); }
float normalised(std::int16_t value) { return std::max(static_cast<float>(value) / 32767.0f, -1.0f); }
float normalised(std::uint32_t value) { return normalisedValue(value); }
// Divided as double, since a float cannot hold 2147483647 exactly.
float normalised(std::int32_t value) { return std::max(static_cast<float>(value / 2147483647.0), -1.0f); }
float normalised(float value) { return value; }

const std::array<Half, 256> &byteHalves()
{
    // Built on first use; the language initialises a static local once, even when several threads
    // arrive together.
    static const std::array<Half, 256> table = [] {
        std::array<Half, 256> halves{};
        for (int i = 0; i < 256; ++i)
            halves[i] = halfFromFloat(normalisedValue(static_cast<std::uint8_t>(i)));
        return halves;
    }();
    return table;
}

} // namespace

// Components that need arithmetic go through a small float block and then
// the bulk half conversion.
template <typename T>
struct RowConversion {
    static void run(const RgbaHalfRows &rows, int row, Half *out)
    {
        const auto *source = reinterpret_cast<const T *>(rows.pixels_ + rows.rowBytes_ * std::size_t(row));
        const int channels = rows.channels_;
        float block[kBlockPixels * 4];
        // A row 600 pixels wide goes through in blocks of 256, 256 and 88, so the stack buffer
        // does not grow with the image.
        for (int first = 0; first < rows.width_; first += kBlockPixels) {
            const int count = std::min(kBlockPixels, rows.width_ - first);
            const T *pixel = source + std::size_t(first) * channels;
            for (int i = 0; i < count; ++i, pixel += channels) {
                for (int c = 0; c < 4; ++c) {
                    const int from = rows.from_[c];
                    T component;
                    // A constant channel still reads component 0, which keeps the read inside the
                    // pixel; the value is then dropped. memcpy reads it without relying on
                    // alignment.
                    std::memcpy(&component, pixel + (from < 0 ? 0 : from), sizeof component);
                    block[4 * i + c] = from >= 0 ? normalised(component) : from == kOne ? 1.0f : 0.0f;
                }
            }
            halvesFromFloats(block, out + std::size_t(first) * 4, std::size_t(count) * 4);
        }
    }
};

// Bytes, the most common case, through a table of all 256 values.
template <>
struct RowConversion<std::uint8_t> {
    static void run(const RgbaHalfRows &rows, int row, Half *out)
    {
        const std::array<Half, 256> &halves = byteHalves();
        const std::uint8_t *pixel = rows.pixels_ + rows.rowBytes_ * std::size_t(row);
        const int channels = rows.channels_;
        Half constant[4];
        for (int c = 0; c < 4; ++c)
            constant[c] = rows.from_[c] == kOne ? kHalfOne : kHalfZero;
        // Three-byte RGB gets a loop of its own, with no test per channel.
        if (rows.from_ == std::array<int, 4>{0, 1, 2, kOne}) {
            for (int x = 0; x < rows.width_; ++x, pixel += 3, out += 4) {
                out[0] = halves[pixel[0]];
                out[1] = halves[pixel[1]];
                out[2] = halves[pixel[2]];
                out[3] = kHalfOne;
            }
            return;
        }
        for (int x = 0; x < rows.width_; ++x, pixel += channels, out += 4) {
            for (int c = 0; c < 4; ++c)
                out[c] = rows.from_[c] >= 0 ? halves[pixel[rows.from_[c]]] : constant[c];
        }
    }
};

// Half floats already are what the texture stores. A type of their own, as
// Half is the same type as an unsigned 16-bit normalised integer.
struct HalfComponents {
    static void run(const RgbaHalfRows &rows, int row, Half *out)
    {
        const auto *source = reinterpret_cast<const Half *>(rows.pixels_ + rows.rowBytes_ * std::size_t(row));
        const int channels = rows.channels_;
        for (int x = 0; x < rows.width_; ++x, out += 4) {
            const Half *pixel = source + std::size_t(x) * channels;
            for (int c = 0; c < 4; ++c) {
                const int from = rows.from_[c];
                out[c] = from >= 0 ? pixel[from] : from == kOne ? kHalfOne : kHalfZero;
            }
        }
    }
};

struct IndexedConversion {
    static void run(const RgbaHalfRows &rows, int row, Half *out)
    {
        const std::uint8_t *index = rows.pixels_ + rows.rowBytes_ * std::size_t(row);
        const std::size_t entries = rows.palette_.size();
        static const RgbaHalfRows::Texel black{kHalfZero, kHalfZero, kHalfZero, kHalfOne};
        for (int x = 0; x < rows.width_; ++x, out += 4) {
            // The palette may hold fewer than 256 entries: with 16, index 15 is the last one
            // looked up and 16 gives black.
            const RgbaHalfRows::Texel &texel = index[x] < entries ? rows.palette_[index[x]] : black;
            std::memcpy(out, texel.data(), sizeof texel);
        }
    }
};

RgbaHalfRows::RgbaHalfRows(const PixelUpload &source)
{
    // A refused source returns with width_ still 0, which makes valid() false. The last test also
    // fills from_.
    if (!source.pixels || source.width <= 0 || source.height <= 0 || !isUploadable(source.format, source.type)
        || !channelSources(source.format, from_))
        return;
    width_ = source.width;
    height_ = source.height;
    pixels_ = static_cast<const unsigned char *>(source.pixels);
    channels_ = componentCount(source.format);
    // Rows are taken as packed, without padding: 5 RGB pixels of 16-bit components make 5 * 3 * 2
    // = 30 bytes.
    rowBytes_ = std::size_t(width_) * std::size_t(channels_) * std::size_t(componentBytes(source.type));
    switch (source.type) {
    case IL_UNSIGNED_BYTE: convert_ = RowConversion<std::uint8_t>::run; break;
    case IL_BYTE: convert_ = RowConversion<std::int8_t>::run; break;
    case IL_UNSIGNED_SHORT: convert_ = RowConversion<std::uint16_t>::run; break;
    case IL_SHORT: convert_ = RowConversion<std::int16_t>::run; break;
    case IL_UNSIGNED_INT: convert_ = RowConversion<std::uint32_t>::run; break;
    case IL_INT: convert_ = RowConversion<std::int32_t>::run; break;
    case IL_FLOAT: convert_ = RowConversion<float>::run; break;
    case IL_HALF: convert_ = HalfComponents::run; break;
    default: break;
    }
}

RgbaHalfRows::RgbaHalfRows(int width, int height, const std::uint8_t *indices, std::vector<Texel> palette)
    : palette_(std::move(palette))
{
    // The indices are not copied, so they must outlive this object. from_ stays unused, as the
    // palette holds finished texels.
    if (!indices || width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    pixels_ = indices;
    channels_ = 1;
    rowBytes_ = std::size_t(width);
    convert_ = IndexedConversion::run;
}

RgbaHalfRows::Texel RgbaHalfRows::texelFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // The table byte pixels use too, so equal bytes give equal halves whether they come from a
    // palette or a pixel.
    const std::array<Half, 256> &halves = byteHalves();
    return {halves[r], halves[g], halves[b], halves[a]};
}
