/*
 * Decodes an OpenEXR file held in memory into image 0. After the magic check, the library pulls
 * its bytes through a stream over the span, and the display window's size sets the canvas. Rows
 * are then decoded one by one into a single row buffer, clamped and copied across before the next
 * row overwrites them.
 */
#include "ExrReader.h"

#include "HalfFloatRange.h"

#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <Iex.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

class MemoryStream : public Imf::IStream {
public:
    explicit MemoryStream(const ByteSpan &bytes) : Imf::IStream("memory"), bytes_(bytes) {}

    bool read(char c[], int n) override
    {
        // A negative n would turn into a huge size_t, and a position past the end, which seekg
        // accepts, is caught here too. The throw ends up in the catch of readExrIntoImage0.
        if (n < 0 || !bytes_.has(position_, std::size_t(n)))
            throw Iex::InputExc("Unexpected end of file.");
        std::memcpy(c, bytes_.at(position_), std::size_t(n));
        position_ += std::size_t(n);
        // False means the last byte has just been consumed, not that this read failed.
        return position_ < bytes_.size();
    }
    std::uint64_t tellg() override { return position_; }
    void seekg(std::uint64_t position) override { position_ = position; }

private:
    ByteSpan bytes_;
    std::size_t position_ = 0;
};

bool hasExrMagic(const ByteSpan &file)
{
    return file.u8(0) == 0x76 && file.u8(1) == 0x2f && file.u8(2) == 0x31 && file.u8(3) == 0x01;
}

// Reads the rows of the data window that fall in the display window, one at
// a time, and puts the part of each inside the display window on the canvas.
void readInto(Imf::RgbaInputFile &input, DecodedCanvas &canvas)
{
    const Imath::Box2i display = input.displayWindow();
    const Imath::Box2i data = input.dataWindow();
    const int firstRow = std::max(display.min.y, data.min.y);
    const int lastRow = std::min(display.max.y, data.max.y);
    const int firstColumn = std::max(display.min.x, data.min.x);
    const int lastColumn = std::min(display.max.x, data.max.x);
    if (firstRow > lastRow || firstColumn > lastColumn)
        return;
    // Both edges are inclusive, hence the 1. The buffer spans the whole data window because
    // readPixels fills full rows: with data columns -10 to 49 it holds 60 pixels, and column -10
    // lands in row[0].
    const std::int64_t dataWidth = std::int64_t(data.max.x) - data.min.x + 1;
    Imf::Array<Imf::Rgba> row(static_cast<long>(dataWidth));
    // No stride between rows: every row lands in the same buffer, whose
    // first pixel is the data window's left edge.
    input.setFrameBuffer(row - data.min.x, 1, 0);
    for (int y = firstRow; y <= lastRow; ++y) {
        input.readPixels(y);
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const Imf::Rgba &pixel = row[x - data.min.x];
            const float channels[4] = {clampThroughHalf(pixel.r), clampThroughHalf(pixel.g),
                                       clampThroughHalf(pixel.b), clampThroughHalf(pixel.a)};
            canvas.setFloats(x - display.min.x, y - display.min.y, channels);
        }
    }
}

} // namespace

ReadResult readExrIntoImage0(const ByteSpan &file)
{
    if (!hasExrMagic(file))
        return ReadResult::NotMine;
    // The library reports every fault in a file by throwing.
    try {
        MemoryStream stream(file);
        Imf::RgbaInputFile input(stream, 0);
        const Imath::Box2i display = input.displayWindow();
        const std::int64_t width = std::int64_t(display.max.x) - display.min.x + 1;
        const std::int64_t height = std::int64_t(display.max.y) - display.min.y + 1;
        DecodedCanvas canvas;
        // The sides are compared as 64-bit values before the cast: edges at the int extremes give
        // 2^32, which would narrow to 0.
        if (width > DecodedCanvas::kMaxSide || height > DecodedCanvas::kMaxSide
            || !canvas.allocate(static_cast<int>(width), static_cast<int>(height), DecodedCanvas::Samples::Floats,
                                true))
            return ReadResult::Damaged;
        readInto(input, canvas);
        return canvas.moveIntoImage0() ? ReadResult::Decoded : ReadResult::Damaged;
    } catch (const std::exception &) {
        // A throw on a late row also lands here, and the rows already decoded are dropped with the
        // canvas.
        return ReadResult::Damaged;
    }
}
