#pragma once

// Small image files built byte by byte or by an independent encoder, so that
// what a decoder should deliver is known without asking the decoder.
#include "FileBytes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

// A picture given top row first.
struct RgbPicture {
    int width;
    int height;
    std::vector<Rgb> pixels;

    // Tightly packed R, G, B bytes, top row first.
    QByteArray packedRgb() const;
};

// 3 x 2, every pixel and every channel different, so that a flip, a mirror,
// a channel swap or row padding all show.
RgbPicture asymmetricPicture();
// A larger picture of the same kind, for files worth cutting short.
RgbPicture gradientPicture(int width, int height);

// 24-bit BMP, rows stored bottom up and padded to four bytes.
QByteArray bmp24(const RgbPicture &picture);
// 8-bit palette BMP: one index per pixel, top row first.
QByteArray bmp8(int width, int height, const std::vector<Rgb> &palette,
                const std::vector<std::uint8_t> &indices);
// Uncompressed true-colour TGA, stored bottom up or top down.
enum class TgaRows { BottomUp, TopDown };
QByteArray tga24(const RgbPicture &picture, TgaRows rows);
// PNG from Qt's encoder.
QByteArray png24(const RgbPicture &picture);
QByteArray pngGrey16(int width, int height, const std::vector<std::uint16_t> &levels);
QByteArray pngPalette(int width, int height, const std::vector<Rgb> &palette,
                      const std::vector<std::uint8_t> &indices);
// FITS with 64-bit float samples, one channel, values top row first.
QByteArray fitsDoubles(int width, int height, const std::vector<double> &values);
// A file of the given DevIL type written by DevIL's own encoder from raw
// pixels; path is where it is written before being read back.
QByteArray devilEncoded(const QString &path, unsigned fileType, int width, int height,
                        int channels, unsigned format, unsigned type, const void *pixels);
