#include "RadianceRows.h"

#include <algorithm>
#include <cstdint>

namespace {

class RowBytes {
public:
    RowBytes(const ByteSpan &file, std::size_t at) : file_(file), at_(at) {}

    bool ended() const { return at_ >= file_.size(); }
    std::uint32_t next() { return file_.u8(at_++); }
    void skip(std::size_t count) { at_ += count; }

private:
    const ByteSpan &file_;
    std::size_t at_;
};

// A row of separate run-length coded channels: DevIL takes at most the
// picture's width from each, however many the row claims.
void takeChannelRows(RowBytes &bytes, std::uint32_t claimed, std::uint32_t width)
{
    const std::uint32_t length = std::min(claimed, width);
    for (int channel = 0; channel < 4; ++channel) {
        for (std::uint32_t done = 0; done < length && !bytes.ended();) {
            const std::uint32_t count = bytes.next();
            if (count > 128) {
                bytes.skip(1);
                done += std::min(count & 127u, length - done);
            } else {
                const std::uint32_t literal = std::min(count, length - done);
                bytes.skip(literal);
                done += literal;
            }
        }
    }
}

// An old-style row: whole pixels, and run counts that repeat the pixel
// before, consecutive counts giving ever higher bytes of one count. The first
// pixel is given, read with the row's start.
bool takePixelRow(RowBytes &bytes, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t width)
{
    const auto isCount = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        return red == 1 && green == 1 && blue == 1;
    };
    if (isCount(r, g, b))
        return false;
    std::uint64_t done = 1;
    unsigned shift = 0;
    while (done < width && !bytes.ended()) {
        r = bytes.next();
        g = bytes.next();
        b = bytes.next();
        const std::uint32_t e = bytes.next();
        if (isCount(r, g, b)) {
            // DevIL shifts a 32-bit count, which the processor takes modulo 32.
            done += std::uint32_t(e << (shift % 32));
            shift += 8;
        } else {
            ++done;
            shift = 0;
        }
    }
    return true;
}

} // namespace

bool devilGetsThroughRadianceRows(const ByteSpan &file, const RadianceSize &size)
{
    RowBytes bytes(file, size.pixelsAt);
    const auto width = static_cast<std::uint32_t>(size.width);
    for (int row = 0; row < size.height && !bytes.ended(); ++row) {
        const std::uint32_t r = bytes.next();
        const std::uint32_t g = bytes.next();
        const std::uint32_t b = bytes.next();
        const std::uint32_t e = bytes.next();
        if (r == 2 && g == 2)
            takeChannelRows(bytes, b << 8 | e, width);
        else if (!takePixelRow(bytes, r, g, b, width))
            return false;
    }
    return true;
}
