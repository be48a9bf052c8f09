// The BMP reader on any bytes: it either turns them down or leaves in image 0
// a picture as large as its header says, every channel within 0..1.
#include "BmpReader.h"
#include "FuzzedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    useImageLibrary();
    if (readBmpIntoImage0(ByteSpan(data, size)) == ReadResult::Decoded) {
        std::vector<Half> halves;
        requireThat(handOverOfImage0(halves), "a decoded BMP can be handed over");
        requireThat(allWithinUnitRange(halves), "a BMP's channels stay within 0..1");
    }
    return 0;
}
