#include "HalfFloatRange.h"

#include <IL/il.h>

#include <cstddef>
#include <cstring>

void clampCurrentToHalfRange()
{
    if (ilGetInteger(IL_IMAGE_TYPE) != IL_FLOAT)
        return;
    auto *samples = reinterpret_cast<unsigned char *>(ilGetData());
    // DevIL keeps the size unsigned and hands it out as int: a picture of
    // 2 GiB or more would read as negative, and as a vast count.
    const std::size_t count = static_cast<ILuint>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) / sizeof(float);
    for (std::size_t i = 0; i < count; ++i) {
        float value;
        std::memcpy(&value, samples + i * sizeof value, sizeof value);
        value = clampToHalfRange(value);
        std::memcpy(samples + i * sizeof value, &value, sizeof value);
    }
}
