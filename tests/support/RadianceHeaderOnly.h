#pragma once

#include <QByteArray>
#include <QString>

// The header of a Radiance HDR picture of width x height pixels and not one
// byte of its pixels: the decoder asks for the whole picture's memory (three
// floats a pixel) before it finds the data missing.
inline QByteArray radianceHeaderOnly(int width, int height)
{
    return QStringLiteral("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %1 +X %2\n").arg(height).arg(width).toLatin1();
}
