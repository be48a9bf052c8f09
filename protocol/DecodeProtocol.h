#pragma once

// Everything the viewer and its decoder process agree on, and the only file
// both sides include: how a file is asked for, how the decoded picture comes
// back, what the exit codes mean and which limits the decoder sets itself.

#include <QByteArray>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The viewer writes the file's name, in the file system's encoding, to the
// decoder's descriptor 0 and closes its end. Whether such a name can name a
// file at all: a NUL inside would have the decoder open a different, shorter
// name.
inline bool isOpenableFileName(const QByteArray &encodedName)
{
    return !encodedName.isEmpty() && !encodedName.contains('\0');
}

// How the decoder process hands an image back: through a memory file the
// viewer creates and passes as descriptor kResultDescriptor. The header comes
// first, the pixels at kPixelOffset, rows top first and tightly packed, in
// the layout format and type name (the decoder writes RGBA half floats, what
// the texture stores). shownFormat and shownType are what "Image
// Information..." names for the file.
struct DecodedHeader {
    char magic[8];
    std::int32_t width;
    std::int32_t height;
    std::uint32_t format;
    std::uint32_t type;
    std::uint64_t byteCount;
    std::uint32_t shownFormat;
    std::uint32_t shownType;
};

constexpr char kDecodedMagic[8] = {'C', 'R', 'V', 'D', 'E', 'C', '0', '2'};
constexpr std::size_t kPixelOffset = 64;
constexpr int kResultDescriptor = 3;
static_assert(sizeof(DecodedHeader) <= kPixelOffset, "header must fit before the pixels");

// The decoder's exit codes, away from 1: runtimes that catch a crash (a
// sanitizer, an abort handler) commonly exit with 1, and that must read as a
// crash, not as a file the decoder turned down.
enum DecoderExit : int {
    DecoderDecoded = 0,
    DecoderUsage = 64,
    DecoderUndecodable = 65,
    DecoderUnreadable = 66,   // the file cannot be opened or read at all
    DecoderOutOfMemory = 70,  // an allocation failed: the memory limit was reached
    DecoderUnconfinable = 71,  // the kernel would not take the system call filter
    DecoderOutputFailed = 74,
};

// Limits the decoder sets on itself, from CORVANE_DECODE_TIME_LIMIT (CPU
// seconds) and CORVANE_DECODE_MEMORY_LIMIT (MiB of address space; 0: none).
// The viewer waits the time limit plus a margin in wall-clock time.
struct DecodeLimits {
    unsigned timeSeconds = 60;
    std::uint64_t memoryMiB = 12288;

    static DecodeLimits fromEnvironment();
};

namespace DecodeLimitsDetail {
// A value that is not a plain non-negative number keeps the default.
inline bool readNumber(const char *name, std::uint64_t &value)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-')
        return false;
    value = parsed;
    return true;
}
} // namespace DecodeLimitsDetail

inline DecodeLimits DecodeLimits::fromEnvironment()
{
    DecodeLimits limits;
    std::uint64_t value = 0;
    if (DecodeLimitsDetail::readNumber("CORVANE_DECODE_TIME_LIMIT", value) && value > 0 && value < 86400)
        limits.timeSeconds = static_cast<unsigned>(value);
    if (DecodeLimitsDetail::readNumber("CORVANE_DECODE_MEMORY_LIMIT", value))
        limits.memoryMiB = value;
    return limits;
}
