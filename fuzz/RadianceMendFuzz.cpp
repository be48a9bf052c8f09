// A Radiance file as the decoder takes it: DevIL decodes it, the mend puts
// every value where the reference reader does. The mend moves no value by
// more than a step of its pixel's shared exponent, and keeps every value
// finite and non-negative.
#include "FuzzedImage.h"
#include "ImageLoader.h"
#include "OtherDecoders.h"
#include "RadianceSizeLine.h"

#include <QByteArray>

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<float> floatsOfImage0()
{
    std::vector<float> values(static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) / sizeof(float));
    std::memcpy(values.data(), ilGetData(), values.size() * sizeof(float));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    useImageLibrary();
    static const QByteArray name("fuzz.hdr");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // The decoder turns down what the size line does not state soundly; what
    // it states may still be gigabytes, more than a fuzzing run can spend.
    RadianceSize stated;
    const ByteSpan file(data, size);
    if (radianceSizeLine(file, stated) && std::uint64_t(stated.width) * std::uint64_t(stated.height) > kMaxFuzzedPixels)
        return 0;
    if (!decodeImageBytes(name, bytes))
        return 0;
    requireThat(ilGetInteger(IL_IMAGE_WIDTH) == stated.width && ilGetInteger(IL_IMAGE_HEIGHT) == stated.height,
                "a decoded Radiance file has the size its size line states");
    const bool floatRgb = ilGetInteger(IL_IMAGE_FORMAT) == IL_RGB && ilGetInteger(IL_IMAGE_TYPE) == IL_FLOAT;
    const std::vector<float> decoded = floatRgb ? floatsOfImage0() : std::vector<float>();
    mendDevilResult(file);
    if (floatRgb) {
        const std::vector<float> mended = floatsOfImage0();
        requireThat(mended.size() == decoded.size(), "the mend keeps the image's size");
        for (std::size_t i = 0; i + 3 <= mended.size(); i += 3) {
            const float largest = std::max({decoded[i], decoded[i + 1], decoded[i + 2]});
            for (std::size_t c = i; c < i + 3; ++c) {
                requireThat(std::isfinite(mended[c]) && mended[c] >= 0.0f, "a mended value is finite and >= 0");
                // A mantissa step is 1/256 of the exponent's power of two,
                // which is at most twice the pixel's largest value.
                requireThat(std::fabs(mended[c] - decoded[c]) <= largest / 64.0f + 1e-30f,
                            "the mend moves a value by less than its exponent's step");
            }
        }
    }
    std::vector<Half> halves;
    requireThat(handOverOfImage0(halves), "a decoded Radiance file can be handed over");
    return 0;
}
