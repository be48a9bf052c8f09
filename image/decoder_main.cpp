// corvane-decode: decodes one image file for the viewer in a process of its
// own, so that a decoder crash, hang or runaway allocation on a damaged file
// costs this process and nothing else. The viewer passes a memory file as
// descriptor 3 and the file name as the only argument after "--".
#include "DecodeProtocol.h"
#include "ImageLoader.h"
#include "PixelLayout.h"

#include <QByteArray>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

namespace {

void limitSelf(const DecodeLimits &limits)
{
    // The hard CPU limit sits a little above the soft one: SIGXCPU first,
    // and a kill should the decoder ignore it.
    const rlimit cpu{limits.timeSeconds, limits.timeSeconds + 2};
    setrlimit(RLIMIT_CPU, &cpu);
    if (limits.memoryMiB > 0) {
        const rlim_t bytes = static_cast<rlim_t>(limits.memoryMiB) << 20;
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
}

bool writeResult(const PixelUpload &upload)
{
    const std::uint64_t bytes = imageByteCount(upload.width, upload.height, upload.format, upload.type);
    if (bytes == 0)
        return false;
    const std::uint64_t total = kPixelOffset + bytes;
    if (ftruncate(kResultDescriptor, static_cast<off_t>(total)) != 0)
        return false;
    void *mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, kResultDescriptor, 0);
    if (mapped == MAP_FAILED)
        return false;
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = upload.width;
    header.height = upload.height;
    header.format = upload.format;
    header.type = upload.type;
    header.byteCount = bytes;
    std::memcpy(mapped, &header, sizeof header);
    std::memcpy(static_cast<char *>(mapped) + kPixelOffset, upload.pixels, bytes);
    munmap(mapped, total);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--") != 0)
        return DecoderUsage;
    limitSelf(DecodeLimits::fromEnvironment());
    initImageLibrary();
    PixelUpload upload;
    if (!loadEncodedImageFile(QByteArray(argv[2]), upload))
        return DecoderUndecodable;
    return writeResult(upload) ? DecoderDecoded : DecoderOutputFailed;
}
