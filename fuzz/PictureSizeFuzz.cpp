// The header reader that tells the viewer a picture's size before it is
// decoded, on any bytes: it reads nothing outside them and, when it names a
// size, names one the viewer can make storage for.
#include "FuzzedImage.h"
#include "PictureSize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    int width = 0;
    int height = 0;
    if (pictureSizeFromHeader(ByteSpan(data, size), width, height))
        requireThat(width > 0 && height > 0, "a size read from a header is never empty");
    return 0;
}
