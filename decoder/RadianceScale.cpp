#include "RadianceScale.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool isRadiance(const ByteSpan &file)
{
    return file.u8(0) == '#' && file.u8(1) == '?';
}

// A pixel as DevIL decoded it, v = m / 255 * 2^k, back to m and k, and on
// to (m + 0.5) / 256 * 2^k.
void mendPixel(float *rgb)
{
    const float largest = std::max({rgb[0], rgb[1], rgb[2]});
    if (!(largest > 0.0f))
        return;  // exponent 0: black, as the reference has it
    int exponent = 0;
    const float fraction = std::frexp(largest, &exponent);
    // The largest mantissa, 255, makes a power of two: 0.5 * 2^(k + 1).
    const int k = fraction == 0.5f ? exponent - 1 : exponent;
    for (int c = 0; c < 3; ++c) {
        const float mantissa = std::clamp(std::round(std::ldexp(rgb[c], -k) * 255.0f), 0.0f, 255.0f);
        rgb[c] = std::ldexp(mantissa + 0.5f, k - 8);
    }
}

} // namespace

void mendRadianceScale(const ByteSpan &file)
{
    if (!isRadiance(file) || ilGetInteger(IL_IMAGE_FORMAT) != IL_RGB || ilGetInteger(IL_IMAGE_TYPE) != IL_FLOAT)
        return;
    auto *data = reinterpret_cast<unsigned char *>(ilGetData());
    // Unsigned, as DevIL keeps it: read as int, 2 GiB or more turns negative.
    const std::size_t pixels = static_cast<ILuint>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) / (3 * sizeof(float));
    for (std::size_t i = 0; i < pixels; ++i) {
        float rgb[3];
        std::memcpy(rgb, data + i * sizeof rgb, sizeof rgb);
        mendPixel(rgb);
        std::memcpy(data + i * sizeof rgb, rgb, sizeof rgb);
    }
}
