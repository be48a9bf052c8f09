// Any pixels in any layout DevIL may hold through the hand-over's
// conversion to RGBA halves, floats clamped first. The first bytes choose
// the layout: format, component type, width and, for a palette image, the
// palette's type; the rest are the pixels (and the palette before them).
#include "FuzzedImage.h"
#include "HalfFloatRange.h"

#include <IL/il.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::array<ILenum, 8> kFormats = {IL_RGB,       IL_RGBA,           IL_BGR,   IL_BGRA,
                                            IL_LUMINANCE, IL_LUMINANCE_ALPHA, IL_ALPHA, IL_COLOUR_INDEX};
constexpr std::array<ILenum, 9> kTypes = {IL_UNSIGNED_BYTE, IL_BYTE,  IL_UNSIGNED_SHORT, IL_SHORT, IL_UNSIGNED_INT,
                                          IL_INT,           IL_FLOAT, IL_DOUBLE,         IL_HALF};
constexpr std::array<ILenum, 6> kPaletteTypes = {IL_PAL_RGB24, IL_PAL_RGB32, IL_PAL_RGBA32,
                                                 IL_PAL_BGR24, IL_PAL_BGR32, IL_PAL_BGRA32};
constexpr std::size_t kLayoutBytes = 4;
constexpr int kMaxWidth = 64;

int componentsOf(ILenum format)
{
    switch (format) {
    case IL_RGB:
    case IL_BGR: return 3;
    case IL_RGBA:
    case IL_BGRA: return 4;
    case IL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

int bytesOf(ILenum type)
{
    switch (type) {
    case IL_UNSIGNED_BYTE:
    case IL_BYTE: return 1;
    case IL_UNSIGNED_SHORT:
    case IL_SHORT:
    case IL_HALF: return 2;
    case IL_DOUBLE: return 8;
    default: return 4;
    }
}

bool signedIntegers(ILenum type)
{
    return type == IL_BYTE || type == IL_SHORT || type == IL_INT;
}

bool unsignedIntegers(ILenum type)
{
    return type == IL_UNSIGNED_BYTE || type == IL_UNSIGNED_SHORT || type == IL_UNSIGNED_INT;
}

// A full palette of 256 entries, so that every index names one: DevIL's own
// conversion trusts indices as its decoders deliver them.
bool placePaletteImage(int width, int height, const std::uint8_t *indices, const std::uint8_t *palette,
                       std::size_t paletteBytes, ILenum paletteType)
{
    const int entryBytes = paletteType == IL_PAL_RGB24 || paletteType == IL_PAL_BGR24 ? 3 : 4;
    std::vector<std::uint8_t> entries(std::size_t(256) * entryBytes);
    std::memcpy(entries.data(), palette, std::min(paletteBytes, entries.size()));
    if (!ilTexImage(ILuint(width), ILuint(height), 1, 1, IL_COLOUR_INDEX, IL_UNSIGNED_BYTE,
                    const_cast<std::uint8_t *>(indices)))
        return false;
    ilRegisterPal(entries.data(), ILuint(entries.size()), paletteType);
    return ilGetInteger(IL_PALETTE_NUM_COLS) == 256;
}

// Halves the clamp and the conversion deliver, by what the source type can hold.
void checkHalves(const std::vector<Half> &halves, ILenum format, ILenum type)
{
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const Half half = halves[i];
        const Half magnitude = half & 0x7fffu;
        if (unsignedIntegers(type) || format == IL_COLOUR_INDEX)
            requireThat(half <= kHalfOne, "unsigned components land in 0..1");
        else if (signedIntegers(type))
            requireThat(magnitude <= kHalfOne, "signed components land in -1..1");
        const bool alpha = i % 4 == 3;
        const bool hasAlpha = format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA
                           || format == IL_ALPHA || format == IL_COLOUR_INDEX;
        if (alpha && !hasAlpha)
            requireThat(half == kHalfOne, "a missing alpha is 1");
        if (!alpha && format == IL_ALPHA)
            requireThat(half == kHalfZero, "an alpha image's colour is 0");
    }
}

// The floats DevIL holds after the clamp: none beyond the largest half.
void checkClamped()
{
    if (ilGetInteger(IL_IMAGE_TYPE) != IL_FLOAT)
        return;
    const auto *samples = static_cast<const unsigned char *>(ilGetData());
    const std::size_t count = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) / sizeof(float);
    for (std::size_t i = 0; i < count; ++i) {
        float value;
        std::memcpy(&value, samples + i * sizeof value, sizeof value);
        requireThat(!std::isfinite(value) || std::fabs(value) <= kLargestHalf, "floats are clamped to the half range");
    }
}

// The bulk conversion, with the CPU's conversion instructions where it has
// them, agrees with the one-value conversion on every float.
void checkBulkAgrees(const std::uint8_t *data, std::size_t size)
{
    const std::size_t count = size / sizeof(float);
    if (count == 0)
        return;
    std::vector<float> values(count);
    std::memcpy(values.data(), data, count * sizeof(float));
    std::vector<Half> bulk(count);
    halvesFromFloats(values.data(), bulk.data(), count);
    for (std::size_t i = 0; i < count; ++i)
        requireThat(bulk[i] == halfFromFloat(values[i]), "bulk and single conversions agree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    useImageLibrary();
    if (size <= kLayoutBytes)
        return 0;
    const ILenum format = kFormats[data[0] % kFormats.size()];
    const ILenum type = format == IL_COLOUR_INDEX ? IL_UNSIGNED_BYTE : kTypes[data[1] % kTypes.size()];
    const int width = data[2] % kMaxWidth + 1;
    const ILenum paletteType = kPaletteTypes[data[3] % kPaletteTypes.size()];
    const std::uint8_t *body = data + kLayoutBytes;
    std::size_t bodySize = size - kLayoutBytes;
    checkBulkAgrees(body, bodySize);

    const std::size_t paletteBytes = format == IL_COLOUR_INDEX ? std::min<std::size_t>(bodySize / 2, 1024) : 0;
    const std::uint8_t *pixels = body + paletteBytes;
    bodySize -= paletteBytes;
    const std::size_t rowBytes = std::size_t(width) * componentsOf(format) * bytesOf(type);
    const int height = static_cast<int>(std::min<std::size_t>(bodySize / rowBytes, 4096));
    if (height == 0)
        return 0;
    ilBindImage(0);
    const bool placed = format == IL_COLOUR_INDEX
                          ? placePaletteImage(width, height, pixels, body, paletteBytes, paletteType)
                          : ilTexImage(ILuint(width), ILuint(height), 1, ILubyte(componentsOf(format)), format, type,
                                       const_cast<std::uint8_t *>(pixels));
    if (!placed)
        return 0;
    std::vector<Half> halves;
    const bool handedOver = handOverOfImage0(halves);
    // Doubles go through DevIL's own conversion to RGBA floats first, which
    // may turn a layout down and changes what the format says.
    requireThat(handedOver || type == IL_DOUBLE, "every uploadable layout can be handed over");
    checkClamped();
    if (handedOver && type != IL_DOUBLE)
        checkHalves(halves, format, type);
    return 0;
}
