/*
 * Turns pixel arrays given top row first into complete BMP, TGA, PNG and FITS files held in byte
 * arrays. BMP, TGA and FITS bytes are appended field by field, while PNG goes through a QImage and
 * Qt's encoder. devilEncoded instead has DevIL write a file under a temporary image name and reads
 * it back, so DevIL must be initialised before it is called.
 */
#include "ImageFiles.h"
#include "BmpFile.h"
#include "LittleEndian.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <IL/il.h>

#include <cstring>

namespace {

// BMP and TGA store blue first, so {250, 10, 20} goes out as 20, 10, 250.
void putBgr(QByteArray &out, const Rgb &pixel)
{
    out.append(static_cast<char>(pixel.b));
    out.append(static_cast<char>(pixel.g));
    out.append(static_cast<char>(pixel.r));
}

// BITMAPINFOHEADER for a bottom-up BMP.
QByteArray bmpInfo(int width, int height, int bitsPerPixel, int paletteSize, int rowBytes)
{
    QByteArray out;
    // The header's own size: nine 4-byte fields and two 2-byte ones.
    putLe32(out, 40);
    putLe32(out, width);
    // A positive height declares the rows bottom up, so callers must append the last picture row
    // first.
    putLe32(out, height);
    putLe16(out, 1);
    putLe16(out, bitsPerPixel);
    putLe32(out, 0);   // no compression
    putLe32(out, rowBytes * height);
    putLe32(out, 2835);
    putLe32(out, 2835);
    // In an 8-bit BMP a count of 0 means 256 entries, so bmp8 has to pass the real number.
    putLe32(out, paletteSize);
    putLe32(out, 0);
    return out;
}

// Rounds up to a multiple of four: 9 becomes 12, and 8 stays 8.
int paddedRowBytes(int bytes)
{
    return (bytes + 3) / 4 * 4;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray RgbPicture::packedRgb() const
{
    QByteArray out;
    for (const Rgb &pixel : pixels) {
        out.append(static_cast<char>(pixel.r));
        out.append(static_cast<char>(pixel.g));
        out.append(static_cast<char>(pixel.b));
    }
    return out;
}

// All eighteen channel values differ, so a misplaced byte can be traced back to its pixel and
// channel.
RgbPicture asymmetricPicture()
{
    return {3, 2, {{250, 10, 20}, {30, 240, 40}, {50, 60, 230},
                   {70, 80, 90}, {100, 110, 120}, {130, 140, 150}}};
}

// Values depend only on the position and wrap at 256: at x = 39, y = 29 red is 302 - 256 = 46.
// Repeated calls with one size therefore give the same picture.
RgbPicture gradientPicture(int width, int height)
{
    RgbPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back({static_cast<std::uint8_t>(x * 7 + y),
                                      static_cast<std::uint8_t>(y * 5 + 3),
                                      static_cast<std::uint8_t>(x * y)});
    }
    return picture;
}

QByteArray bmp24(const RgbPicture &picture)
{
    const int rowBytes = paddedRowBytes(picture.width * 3);
    QByteArray rows;
    for (int y = picture.height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < picture.width; ++x)
            putBgr(row, picture.pixels[y * picture.width + x]);
        // Three zero bytes for a width of 3, none for a width of 4.
        row.append(rowBytes - row.size(), '\0');
        rows.append(row);
    }
    return bmpFile(bmpInfo(picture.width, picture.height, 24, 0, rowBytes), rows);
}

// The indices must hold width * height entries, each below the palette size; neither is checked
// here.
QByteArray bmp8(int width, int height, const std::vector<Rgb> &palette,
                const std::vector<std::uint8_t> &indices)
{
    const int rowBytes = paddedRowBytes(width);
    QByteArray info = bmpInfo(width, height, 8, static_cast<int>(palette.size()), rowBytes);
    for (const Rgb &entry : palette) {
        putBgr(info, entry);
        // Palette entries take four bytes, the last one reserved.
        info.append('\0');
    }
    QByteArray rows;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x)
            row.append(static_cast<char>(indices[y * width + x]));
        row.append(rowBytes - row.size(), '\0');
        rows.append(row);
    }
    return bmpFile(info, rows);
}

QByteArray tga24(const RgbPicture &picture, TgaRows rows)
{
    QByteArray out;
    out.append('\0');        // no image id
    out.append('\0');        // no colour map
    out.append('\2');        // uncompressed true colour
    out.append(5, '\0');     // colour map: first entry, length, entry size
    putLe16(out, 0);         // x origin
    putLe16(out, 0);         // y origin
    putLe16(out, picture.width);
    putLe16(out, picture.height);
    out.append(static_cast<char>(24));
    // Bit 5 of the descriptor says that the top row is stored first. It must agree with the row
    // order the loop below picks.
    out.append(static_cast<char>(rows == TgaRows::TopDown ? 0x20 : 0x00));
    for (int i = 0; i < picture.height; ++i) {
        // i counts stored rows and y picture rows: bottom up with height 2, the first stored row
        // is y = 1. TGA rows get no padding.
        const int y = rows == TgaRows::TopDown ? i : picture.height - 1 - i;
        for (int x = 0; x < picture.width; ++x)
            putBgr(out, picture.pixels[y * picture.width + x]);
    }
    return out;
}

QByteArray png24(const RgbPicture &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb &pixel = picture.pixels[y * picture.width + x];
            image.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    }
    return pngBytes(image);
}

QByteArray pngGrey16(int width, int height, const std::vector<std::uint16_t> &levels)
{
    QImage image(width, height, QImage::Format_Grayscale16);
    for (int y = 0; y < height; ++y) {
        // Levels are written straight into the scan line because setPixel takes 8-bit channels and
        // would lose the low byte. The line is fetched anew for each row since QImage pads rows to
        // four bytes.
        auto *line = reinterpret_cast<std::uint16_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = levels[y * width + x];
    }
    return pngBytes(image);
}

QByteArray pngPalette(int width, int height, const std::vector<Rgb> &palette,
                      const std::vector<std::uint8_t> &indices)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (const Rgb &entry : palette)
        table.append(qRgb(entry.r, entry.g, entry.b));
    // The table has to be in place before the loop: on an indexed image setPixel takes an index
    // and rejects one outside the table.
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, indices[y * width + x]);
    }
    return pngBytes(image);
}

QByteArray fitsDoubles(int width, int height, const std::vector<double> &values)
{
    // Header cards of 80 characters, the header and the data each padded to
    // blocks of 2880 bytes; samples big-endian.
    QByteArray out;
    const auto card = [&out](const QByteArray &keyword, const QByteArray &value) {
        // The value ends in column 30, 8 + 2 + 20, and blanks fill the card to 80.
        out.append((keyword.leftJustified(8) + "= " + value.rightJustified(20)).leftJustified(80));
    };
    card("SIMPLE", "T");
    // A negative BITPIX means floating point samples.
    card("BITPIX", "-64");
    card("NAXIS", "2");
    card("NAXIS1", QByteArray::number(width));
    card("NAXIS2", QByteArray::number(height));
    out.append(QByteArray("END").leftJustified(80));
    // Six cards make 480 bytes, so 2400 blanks follow. The outer remainder adds nothing when a
    // block is already full.
    out.append(QByteArray((2880 - out.size() % 2880) % 2880, ' '));
    for (const double value : values) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Shifting from the top byte down gives big-endian order on any host: 1.0 starts with 3f
        // f0.
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(static_cast<char>((bits >> shift) & 0xff));
    }
    out.append(QByteArray((2880 - out.size() % 2880) % 2880, '\0'));
    return out;
}

QByteArray devilEncoded(const QString &path, unsigned fileType, int width, int height,
                        int channels, unsigned format, unsigned type, const void *pixels)
{
    // Working under a fresh name keeps the caller's bound image and its pixels as they were.
    const ILuint previous = static_cast<ILuint>(ilGetInteger(IL_CUR_IMAGE));
    const ILuint name = ilGenImage();
    ilBindImage(name);
    const bool saved =
        ilTexImage(width, height, 1, static_cast<ILubyte>(channels), format, type,
                   const_cast<void *>(pixels))
        && ilSave(fileType, QFile::encodeName(path).constData());
    // Reached after a failed save too, so the binding is restored and the temporary name freed
    // either way. The caller then gets an empty array.
    ilBindImage(previous);
    ilDeleteImage(name);
    return saved ? readFile(path) : QByteArray();
}
