/*
 * Makes small pictures with known content and turns them into file bytes or files for the loading
 * tests. The picture makers derive pixels from position, plus seeded noise in one case, so a test
 * can work out or repeat what it expects. The TGA writer assembles its bytes by hand, while the
 * DevIL one works through that library's currently bound image. Both writers first convert their
 * source to RGB888, because they read three bytes a pixel in red, green, blue order.
 */
#include "TestFiles.h"

#include "ImageLoader.h"

#include <QFile>

#include <IL/il.h>

#include <random>

QColor Quadrants::at(int column, int row) const
{
    if (row == 0)
        return column == 0 ? topLeft : topRight;
    return column == 0 ? bottomLeft : bottomRight;
}

QImage quadrantImage(const Quadrants &colours, int block)
{
    QImage image(2 * block, 2 * block, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colours.at(x / block, y / block));
    return image;
}

QImage quadrantPaletteImage(const Quadrants &colours, int block)
{
    QImage image(2 * block, 2 * block, QImage::Format_Indexed8);
    // The order must match the index computed below, 2 * row + column: a bottom left pixel gets 2
    // * 1 + 0 = 2, the third entry.
    image.setColorTable({colours.topLeft.rgb(), colours.topRight.rgb(), colours.bottomLeft.rgb(),
                         colours.bottomRight.rgb()});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>(2 * (y / block) + x / block));
    return image;
}

QImage greyRamp16(int width, int height, double first, double last)
{
    QImage image(width, height, QImage::Format_Grayscale16);
    for (int y = 0; y < height; ++y) {
        // Needs at least two rows, as the divisor is height - 1. From 0 to 1 over 5 rows, row 2
        // gets 0.5, stored as 32768.
        const double value = first + (last - first) * y / (height - 1);
        const auto level = static_cast<quint16>(value * 65535.0 + 0.5);
        auto *row = reinterpret_cast<quint16 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = level;
    }
    return image;
}

QImage noisyRgb(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    // Red starts at 0 on the left edge and green at 0 on the top one, where noise of -12 would
    // wrap to 244 without this.
    const auto clamp = [](int v) { return static_cast<uchar>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = clamp(x * 200 / width + noise(random));
            row[3 * x + 1] = clamp(y * 200 / height + noise(random));
            row[3 * x + 2] = clamp(128 + noise(random));
        }
    }
    return image;
}

QByteArray tgaBytes(const QImage &source, bool topRowFirst)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    QByteArray out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<char>(image.width() & 0xff);
    out[13] = static_cast<char>(image.width() >> 8);
    out[14] = static_cast<char>(image.height() & 0xff);
    out[15] = static_cast<char>(image.height() >> 8);
    out[16] = 24;
    out[17] = static_cast<char>(topRowFirst ? 0x20 : 0x00);
    for (int i = 0; i < image.height(); ++i) {
        // With the 0x20 bit clear, TGA readers take the first stored row as the bottom one.
        const int y = topRowFirst ? i : image.height() - 1 - i;
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            out.append(static_cast<char>(row[3 * x + 2]));
            out.append(static_cast<char>(row[3 * x + 1]));
            out.append(static_cast<char>(row[3 * x + 0]));
        }
    }
    return out;
}

bool saveWithDevil(const QString &path, unsigned fileType, const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    QByteArray packed;
    // Scan lines are padded to four bytes, so a 5 pixel row takes 16 bytes but only 15 go to
    // DevIL, which expects them packed.
    for (int y = 0; y < image.height(); ++y)
        packed.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 3);
    // The viewer never starts DevIL: the test does, to write the file.
    initImageLibrary();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    const bool saved = ilTexImage(static_cast<ILuint>(image.width()), static_cast<ILuint>(image.height()), 1, 3,
                                  IL_RGB, IL_UNSIGNED_BYTE, packed.data())
                    && ilSave(fileType, QFile::encodeName(path).constData());
    ilDeleteImages(1, &name);
    ilBindImage(0);
    return saved;
}

