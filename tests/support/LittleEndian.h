#pragma once

#include <QByteArray>

#include <cstdint>

// Appends integers least significant byte first, as the image formats
// tests write by hand store them.
inline void putLe16(QByteArray &out, std::uint32_t value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

inline void putLe32(QByteArray &out, std::uint32_t value)
{
    putLe16(out, value & 0xffff);
    putLe16(out, value >> 16);
}
