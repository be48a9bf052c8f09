// Any bytes as a decoder's result file, through the viewer's adoption: a
// header that lies, a file cut short, sizes that overflow. Adoption either
// takes a picture whose pixels are all there, as the header describes them,
// or turns the file down and leaves the image it held untouched.
#include "DecodeProtocol.h"
#include "IsolatedDecode.h"
#include "PixelLayout.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void requireThat(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken: %s\n", property);
    std::abort();
}

// A memory file as the viewer makes one for its decoder.
int resultFileWith(const std::uint8_t *data, std::size_t size)
{
    const int fd = memfd_create("fuzz-result", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    requireThat(fd >= 0, "a memory file can be made");
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        requireThat(written > 0, "the memory file takes the bytes");
        done += static_cast<std::size_t>(written);
    }
    return fd;
}

// The largest texture a driver commonly takes.
bool fitsATexture(const ImageShape &shape)
{
    return shape.width <= 16384 && shape.height <= 16384;
}

std::uint64_t checksumOf(const DecodedImage &image)
{
    const PixelUpload &upload = image.upload();
    const auto *bytes = static_cast<const unsigned char *>(upload.pixels);
    const std::uint64_t size = bytes ? imageByteCount(upload.width, upload.height, upload.format, upload.type) : 0;
    std::uint64_t sum = 14695981039346656037ull;
    for (std::uint64_t i = 0; i < size; ++i)
        sum = (sum ^ bytes[i]) * 1099511628211ull;
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // What the last input that was taken left: what a refusal must not touch.
    static DecodedImage held;
    const PixelUpload before = held.upload();
    const std::uint64_t heldSum = checksumOf(held);

    const int fd = resultFileWith(data, size);
    const DecodeOutcome outcome = adoptDecodedImage(fd, DecodeLimits{}, held, fitsATexture);
    close(fd);

    if (outcome != DecodeOutcome::Loaded) {
        requireThat(outcome == DecodeOutcome::Unavailable || outcome == DecodeOutcome::Refused,
                    "a result file is taken, found unsound or refused");
        requireThat(held.upload().pixels == before.pixels && held.upload().width == before.width
                        && held.upload().height == before.height && checksumOf(held) == heldSum,
                    "a refused result leaves the held image as it was");
        return 0;
    }
    DecodedHeader header{};
    requireThat(size >= kPixelOffset, "a result shorter than its header is refused");
    std::memcpy(&header, data, sizeof header);
    const PixelUpload &upload = held.upload();
    requireThat(std::memcmp(header.magic, kDecodedMagic, sizeof header.magic) == 0, "the magic was checked");
    requireThat(upload.width == header.width && upload.height == header.height && upload.format == header.format
                    && upload.type == header.type && held.shownFormat() == header.shownFormat
                    && held.shownType() == header.shownType,
                "the picture is what the header describes");
    requireThat(fitsATexture(ImageShape{upload.width, upload.height, upload.format, upload.type}),
                "a picture the caller turns down is not taken");
    requireThat(upload.format == kResultFormat && upload.type == kResultType, "the layout is the one results come in");
    const std::uint64_t bytes = imageByteCount(upload.width, upload.height, upload.format, upload.type);
    requireThat(bytes > 0 && bytes <= size - kPixelOffset, "every pixel the header claims was in the file");
    // Read through to the last byte: a mapping shorter than the picture faults.
    requireThat(std::memcmp(upload.pixels, data + kPixelOffset, bytes) == 0, "the pixels are the file's");
    return 0;
}
