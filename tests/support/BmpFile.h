#pragma once

#include "LittleEndian.h"

#include <QByteArray>

#include <cstdint>

// A whole BMP file from its information header (with any masks and palette
// that follow it) and its pixel rows: the 14-byte file header in front
// gives the file's size and where the rows start, right after `info`.
inline QByteArray bmpFile(const QByteArray &info, const QByteArray &pixels)
{
    const auto offset = static_cast<std::uint32_t>(14 + info.size());
    QByteArray out("BM");
    putLe32(out, offset + static_cast<std::uint32_t>(pixels.size()));
    putLe32(out, 0);
    putLe32(out, offset);
    return out + info + pixels;
}
