/*
 * Builds a two-line text naming an image's format and component type, either from given DevIL
 * constants or from the image DevIL has bound. The second way queries the constants and passes
 * them to the first, so both share one wording.
 */
#include "ImageInfo.h"

#include <IL/il.h>

#include <cstddef>

namespace {

struct EnumName {
    int value;
    const char *name;
};

// Shown verbatim, the spellings "LUMINANCA" and "LIMINANCE_ALPHA" included:
// they are the box's texts, and the tests pin them.
constexpr EnumName formatNames[] = {
    {IL_RGB, "RGB"},
    {IL_RGBA, "RGBA"},
    {IL_LUMINANCE, "LUMINANCA"},
    {IL_LUMINANCE_ALPHA, "LIMINANCE_ALPHA"},
    {IL_BGR, "BGR"},
    {IL_BGRA, "BGRA"},
};

constexpr EnumName typeNames[] = {
    {IL_BYTE, "BYTE"},
    {IL_UNSIGNED_BYTE, "UBYTE"},
    {IL_SHORT, "SHORT"},
    {IL_UNSIGNED_SHORT, "USHORT"},
    {IL_INT, "INT"},
    {IL_UNSIGNED_INT, "UINT"},
    {IL_FLOAT, "FLOAT"},
    {IL_DOUBLE, "DOUBLE"},
};

// A value missing from the table gives an empty name, not an error: a palette image,
// IL_COLOUR_INDEX, shows "Format: " with nothing after it.
template <std::size_t N>
const char *nameOf(const EnumName (&names)[N], int value)
{
    for (const EnumName &entry : names) {
        if (entry.value == value)
            return entry.name;
    }
    return "";
}

} // namespace

std::string imageInfoText(int format, int type)
{
    return std::string("Format: ") + nameOf(formatNames, format)
         + "\nType: " + nameOf(typeNames, type);
}

std::string currentImageInfoText()
{
    const int type = ilGetInteger(IL_IMAGE_TYPE);
    const int format = ilGetInteger(IL_IMAGE_FORMAT);
    return imageInfoText(format, type);
}
