/*
 * Builds the two-line format and type text by looking each number up in its own constant table.
 * The start-up text takes the same path with fixed values, so its wording follows the tables too.
 */
#include "ImageInfo.h"

#include "PixelLayout.h"

#include <cstddef>

namespace {

struct EnumName {
    unsigned value;
    const char *name;
};

// Shown verbatim, the spellings "LUMINANCA" and "LIMINANCE_ALPHA" included:
// they are the box's texts, and the tests pin them.
constexpr EnumName formatNames[] = {
    {Pixels::kFormatRgb, "RGB"},
    {Pixels::kFormatRgba, "RGBA"},
    {Pixels::kFormatLuminance, "LUMINANCA"},
    {Pixels::kFormatLuminanceAlpha, "LIMINANCE_ALPHA"},
    {Pixels::kFormatBgr, "BGR"},
    {Pixels::kFormatBgra, "BGRA"},
};

constexpr EnumName typeNames[] = {
    {Pixels::kTypeByte, "BYTE"},
    {Pixels::kTypeUnsignedByte, "UBYTE"},
    {Pixels::kTypeShort, "SHORT"},
    {Pixels::kTypeUnsignedShort, "USHORT"},
    {Pixels::kTypeInt, "INT"},
    {Pixels::kTypeUnsignedInt, "UINT"},
    {Pixels::kTypeFloat, "FLOAT"},
    {Pixels::kTypeDouble, "DOUBLE"},
};

// Takes the table by reference so that its length is deduced: an entry added to either table is
// found without further changes.
template <std::size_t N>
const char *nameOf(const EnumName (&names)[N], int value)
{
    for (const EnumName &entry : names) {
        if (int(entry.value) == value)
            return entry.name;
    }
    // Not null, since the result is appended to a std::string.
    return "";
}

} // namespace

std::string imageInfoText(int format, int type)
{
    return std::string("Format: ") + nameOf(formatNames, format)
         + "\nType: " + nameOf(typeNames, type);
}

std::string startupImageInfoText()
{
    // Gives "Format: BGR", then "Type: UBYTE" on the second line.
    return imageInfoText(int(Pixels::kFormatBgr), int(Pixels::kTypeUnsignedByte));
}
