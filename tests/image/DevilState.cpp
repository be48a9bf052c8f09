/*
 * Captures what DevIL holds in its global state, so that tests can compare it at two moments and
 * print a readable difference. A snapshot describes the image bound at the time of the call, while
 * the list of live names covers images whether bound or not.
 */
#include "DevilState.h"

#include "DevilImageInfo.h"

#include <IL/il.h>

#include <ios>

CurrentImage currentImage()
{
    CurrentImage image;
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.format = ilGetInteger(IL_IMAGE_FORMAT);
    image.type = ilGetInteger(IL_IMAGE_TYPE);
    image.info = currentImageInfoText();
    // The QByteArray constructor copies the pixels, so the snapshot outlives later changes to the
    // bound image.
    image.data = QByteArray(reinterpret_cast<const char *>(ilGetData()),
                            ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
    return image;
}

bool operator==(const CurrentImage &a, const CurrentImage &b)
{
    return a.width == b.width && a.height == b.height && a.format == b.format
        && a.type == b.type && a.info == b.info && a.data == b.data;
}

std::ostream &operator<<(std::ostream &out, const CurrentImage &image)
{
    // std::hex stays in force until std::dec, which must come before the byte count.
    return out << image.width << " x " << image.height << std::hex << " format 0x"
               << image.format << " type 0x" << image.type << std::dec << ", "
               << image.data.size() << " bytes, info \"" << image.info << "\"";
}

std::vector<unsigned> liveImageNames()
{
    // DevIL hands out names from 1 upwards and reuses deleted ones, so a
    // leaked image would show well inside this range.
    std::vector<unsigned> names;
    for (ILuint name = 1; name < 256; ++name) {
        if (ilIsImage(name))
            names.push_back(name);
    }
    return names;
}

unsigned boundImageName()
{
    return static_cast<unsigned>(ilGetInteger(IL_CUR_IMAGE));
}
