// corvane-decode: decodes one image file for the viewer in a process of its
// own, so that a decoder crash, hang or runaway allocation on a damaged file
// costs this process and nothing else. The viewer passes a memory file as
// descriptor 3 and the file name as the only argument after "--".
#include "DecodeProtocol.h"
#include "ImageLoader.h"
#include "PixelLayout.h"

#include <QByteArray>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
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

// Plain writes rather than a shared mapping: the kernel fills the memory
// file's pages in bulk instead of taking one fault per page.
bool writeAll(const void *data, std::uint64_t size)
{
    const char *from = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = write(kResultDescriptor, from, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        from += written;
        size -= static_cast<std::uint64_t>(written);
    }
    return true;
}

bool writeResult(const PixelUpload &upload)
{
    const std::uint64_t bytes = imageByteCount(upload.width, upload.height, upload.format, upload.type);
    if (bytes == 0)
        return false;
    char header[kPixelOffset] = {};
    DecodedHeader fields{};
    std::memcpy(fields.magic, kDecodedMagic, sizeof fields.magic);
    fields.width = upload.width;
    fields.height = upload.height;
    fields.format = upload.format;
    fields.type = upload.type;
    fields.byteCount = bytes;
    std::memcpy(header, &fields, sizeof fields);
    return writeAll(header, sizeof header) && writeAll(upload.pixels, bytes);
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
