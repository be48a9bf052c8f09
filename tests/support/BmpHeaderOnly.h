#pragma once

#include "LittleEndian.h"

#include <QByteArray>

// A valid header for a 24-bit BMP of width x height pixels and not one byte
// of its pixels: a decoder asks for the whole picture's memory before it
// finds the data missing.
inline QByteArray bmpHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    QByteArray bmp("BM");
    putLe32(bmp, 54);      // file size, as the header claims it
    putLe32(bmp, 0);       // reserved
    putLe32(bmp, 54);      // where the pixels would start
    putLe32(bmp, 40);      // BITMAPINFOHEADER
    putLe32(bmp, width);
    putLe32(bmp, height);
    putLe16(bmp, 1);       // planes
    putLe16(bmp, 24);      // bits per pixel
    bmp.append(QByteArray(24, '\0'));  // no compression, sizes and palette left to the decoder
    return bmp;
}
