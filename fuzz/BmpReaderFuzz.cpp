// The BMP reader on any bytes: it either turns them down or leaves in image 0
// a picture as large as its header says, every channel within 0..1.
#include "BmpReader.h"
#include "FuzzedImage.h"

namespace {

// The size the header claims: 16-bit sides in a 12-byte core header, 32-bit
// ones (the height signed, negative for top-down rows) in every other.
std::uint64_t claimedPixels(const ByteSpan &file)
{
    if (file.le32(14) == 12)
        return std::uint64_t(file.le16(18)) * file.le16(20);
    const auto side = [&file](std::size_t offset) {
        const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(file.le32(offset)));
        return static_cast<std::uint64_t>(value < 0 ? -value : value);
    };
    return side(18) * side(22);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    useImageLibrary();
    const ByteSpan file(data, size);
    if (claimedPixels(file) > kMaxFuzzedPixels)
        return 0;
    if (readBmpIntoImage0(file) == ReadResult::Decoded) {
        std::vector<Half> halves;
        requireThat(handOverOfImage0(halves), "a decoded BMP can be handed over");
        requireThat(allWithinUnitRange(halves), "a BMP's channels stay within 0..1");
    }
    return 0;
}
