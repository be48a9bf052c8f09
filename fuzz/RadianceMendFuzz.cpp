// A Radiance file as the decoder takes it: DevIL decodes it, the mend puts
// every value where the reference reader does. The mend moves no value by
// more than a step of its pixel's shared exponent, and keeps every value
// finite and non-negative.
#include "FuzzedImage.h"
#include "ImageLoader.h"
#include "OtherDecoders.h"

#include <QByteArray>
#include <QList>

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The size the resolution line after the header's blank line claims, as in
// "-Y 480 +X 640"; no value where the line is not of that form. DevIL reads
// malformed lines as sizes of gigabytes, and its reader's cache of that size
// upsets the sanitizer's allocator, not the mend.
std::optional<std::uint64_t> claimedPixels(const QByteArray &bytes)
{
    const int blank = bytes.indexOf("\n\n");
    if (blank < 0)
        return std::nullopt;
    QByteArray line = bytes.mid(blank + 2, 64);
    line.truncate(line.indexOf('\n'));
    const QList<QByteArray> fields = line.split(' ');
    const auto axis = [](const QByteArray &field) {
        return field.size() == 2 && (field[0] == '-' || field[0] == '+') && (field[1] == 'X' || field[1] == 'Y');
    };
    bool first = false;
    bool second = false;
    if (fields.size() != 4 || !axis(fields[0]) || !axis(fields[2]))
        return std::nullopt;
    const qlonglong a = fields[1].toLongLong(&first);
    const qlonglong b = fields[3].toLongLong(&second);
    if (!first || !second || a < 0 || b < 0 || a > 65535 || b > 65535)
        return std::nullopt;
    return std::uint64_t(a) * std::uint64_t(b);
}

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
    const std::optional<std::uint64_t> pixels = claimedPixels(bytes);
    if (!pixels || *pixels > kMaxFuzzedPixels || !decodeImageBytes(name, bytes))
        return 0;
    const bool floatRgb = ilGetInteger(IL_IMAGE_FORMAT) == IL_RGB && ilGetInteger(IL_IMAGE_TYPE) == IL_FLOAT;
    const std::vector<float> decoded = floatRgb ? floatsOfImage0() : std::vector<float>();
    mendDevilResult(ByteSpan(data, size));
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
