/*
 * Turns a picture's samples into the bytes of a PNG file. pngFile gathers the filtered rows, once
 * for a plain picture or seven times for an interlaced one, compresses them into a single IDAT and
 * wraps each part with pngChunk, which adds length and checksum. Values go in unchecked, so the
 * caller must supply a sample for every channel of every pixel, each fitting the bit depth.
 * pngSampleRamp makes such samples, and pngChunk also serves callers that put together altered
 * files.
 */
#include "PngBuilder.h"

#include <zlib.h>

namespace {

void appendBe32(QByteArray &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>(value >> shift & 0xff));
}

// The filtered rows of one picture or interlace pass: filter type 0, the
// samples packed most significant bit first, 16-bit ones big-endian.
void appendRows(QByteArray &out, const PngPicture &picture, int x0, int y0, int dx, int dy)
{
    const int channels = pngChannels(picture.colourType);
    for (int y = y0; y < picture.height; y += dy) {
        // A pass with no pixel columns has no rows in the file, so not even the filter byte may be
        // written.
        if (x0 >= picture.width)
            return;
        out.append('\0');
        std::uint32_t bits = 0;
        int pending = 0;
        for (int x = x0; x < picture.width; x += dx) {
            for (int c = 0; c < channels; ++c) {
                const std::uint16_t sample = picture.samples[(std::size_t(y) * picture.width + x) * channels + c];
                bits = bits << picture.bitDepth | sample;
                pending += picture.bitDepth;
                // At most 7 bits wait from before, so 16 more fit `bits` easily, and older bits
                // shifted upwards are masked off. The 4-bit samples A, B, C give the byte AB and
                // leave C pending.
                while (pending >= 8) {
                    pending -= 8;
                    out.append(static_cast<char>(bits >> pending & 0xff));
                }
            }
        }
        // Each row ends on a whole byte, filled with zero bits at the low end: the pending C
        // becomes C0.
        if (pending > 0)
            out.append(static_cast<char>(bits << (8 - pending) & 0xff));
    }
}

QByteArray compressed(const QByteArray &raw, int level)
{
    // compressBound gives the largest size the result can have; compress2 then sets `size` to the
    // real one, and the array is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), level);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

int pngChannels(int colourType)
{
    switch (colourType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
    }
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    appendBe32(chunk, std::uint32_t(data.size()));
    // The checksum covers the type and the data but not the length.
    const QByteArray typed = type + data;
    chunk += typed;
    appendBe32(chunk, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
    return chunk;
}

QByteArray pngFile(const PngPicture &picture)
{
    QByteArray header;
    appendBe32(header, std::uint32_t(picture.width));
    appendBe32(header, std::uint32_t(picture.height));
    header.append(char(picture.bitDepth)).append(char(picture.colourType)).append('\0').append('\0');
    header.append(char(picture.interlaced ? 1 : 0));
    QByteArray raw;
    if (picture.interlaced) {
        // First column, first row, column step and row step of each Adam7 pass, in the order the
        // file must hold them.
        static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto &pass : passes)
            appendRows(raw, picture, pass[0], pass[1], pass[2], pass[3]);
    } else {
        appendRows(raw, picture, 0, 0, 1, 1);
    }
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", header);
    for (const auto &[type, data] : picture.ancillary)
        file += pngChunk(type, data);
    const auto bytes = [](const std::vector<std::uint8_t> &v) {
        return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
    };
    // PNG wants PLTE before tRNS and both before IDAT.
    if (!picture.palette.empty())
        file += pngChunk("PLTE", bytes(picture.palette));
    if (!picture.transparency.empty())
        file += pngChunk("tRNS", bytes(picture.transparency));
    file += pngChunk("IDAT", compressed(raw, picture.compressionLevel));
    file += pngChunk("IEND", {});
    return file;
}

std::vector<std::uint16_t> pngSampleRamp(int width, int height, int channels, int bitDepth)
{
    const std::uint32_t top = (1u << bitDepth) - 1;
    const std::size_t count = std::size_t(width) * height * channels;
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The first and last samples are the range's ends; the rest step
        // by a prime through it.
        const std::uint32_t value = i == 0 ? 0 : i + 1 == count ? top : std::uint32_t(i * 7919u + i / 3) % (top + 1);
        samples[i] = static_cast<std::uint16_t>(value);
    }
    return samples;
}
