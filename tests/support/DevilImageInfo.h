#pragma once

#include "ImageInfo.h"

#include <IL/il.h>

#include <string>

// "Image Information..." for the image DevIL holds now, in this process: what
// the viewer would show had the decoder handed this image over.
inline std::string currentImageInfoText()
{
    return imageInfoText(ilGetInteger(IL_IMAGE_FORMAT), ilGetInteger(IL_IMAGE_TYPE));
}
