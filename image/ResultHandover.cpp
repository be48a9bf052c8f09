#include "ResultHandover.h"

#include "DecodeProtocol.h"
#include "PixelLayout.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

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

} // namespace

bool handOverResult(const PixelUpload &upload)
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
