/*
 * Sets up DevIL once, then checks its image 0 on the way to RGBA halves, aborting at the first
 * broken property. useImageLibrary has to run before handOverOfImage0, whose halves
 * allWithinUnitRange can then judge.
 */
#include "FuzzedImage.h"

#include "DecoderMemory.h"
#include "ImageLoader.h"
#include "ResultHandover.h"

#include <IL/il.h>

#include <cstdio>
#include <cstdlib>

void requireThat(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken: %s\n", property);
    std::abort();
}

void useImageLibrary()
{
    static const bool ready = [] {
        quitWhenMemoryRunsOut(0);
        initImageLibrary();
        return true;
    }();
    static_cast<void>(ready);
}

bool handOverOfImage0(std::vector<Half> &halves)
{
    const void *data = ilGetData();
    const auto size = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
    const std::size_t width = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_WIDTH));
    const std::size_t height = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_HEIGHT));
    const std::size_t pixelBytes = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL));
    requireThat(data != nullptr && width > 0 && height > 0, "a decoded image has pixels");
    requireThat(size == width * height * pixelBytes, "image 0's data is as large as its size and layout say");
    HandOverImage image;
    if (!currentImageForHandOver(image))
        return false;
    // Checked before any row is converted, because the buffer below is sized from DevIL's width
    // and height, not from the hand-over's.
    requireThat(std::size_t(image.rows.width()) == width && std::size_t(image.rows.height()) == height,
                "the hand-over keeps the image's size");
    // Four halves a pixel: at width 3, row 2 starts at element 24.
    halves.assign(width * height * 4, kHalfZero);
    for (std::size_t row = 0; row < height; ++row)
        image.rows.convertRow(static_cast<int>(row), halves.data() + row * width * 4);
    return true;
}

bool allWithinUnitRange(const std::vector<Half> &halves)
{
    // Non-negative halves compare as integers in numeric order, with 1 at 0x3C00; the sign bit
    // puts even negative zero, 0x8000, above that.
    for (const Half half : halves) {
        if (half > kHalfOne)
            return false;  // negative (sign bit set), above 1, infinite or NaN
    }
    return true;
}
