// The TGA reader on any bytes under a TGA name: it either turns them down or
// leaves in image 0 a picture as large as its header says, every channel
// within 0..1.
#include "FuzzedImage.h"
#include "TgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    useImageLibrary();
    static const QByteArray name("fuzz.tga");
    const ByteSpan file(data, size);
    if (std::uint64_t(file.le16(12)) * file.le16(14) > kMaxFuzzedPixels)
        return 0;
    if (readTgaIntoImage0(file, name) == ReadResult::Decoded) {
        std::vector<Half> halves;
        requireThat(handOverOfImage0(halves), "a decoded TGA can be handed over");
        requireThat(allWithinUnitRange(halves), "a TGA's channels stay within 0..1");
    }
    return 0;
}
