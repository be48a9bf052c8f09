#pragma once

// Everything the viewer and its decoder process agree on, and the only file
// both sides include: how a file is asked for, how the decoded picture comes
// back, what the exit codes mean and which limits the decoder sets itself.

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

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
// the layout format and type name: always RGBA half floats, what the texture
// stores (kResultFormat, kResultType). shownFormat and shownType are what "Image
// Information..." names for the file. The decoder's standard output goes
// nowhere; its standard error reaches the viewer's log, and only that.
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

// The one layout a result comes in, by its texture upload numbers, and the
// bytes one of its texels takes.
constexpr std::uint32_t kResultFormat = 0x1908;  // RGBA
constexpr std::uint32_t kResultType = 0x140B;    // half floats
constexpr std::uint64_t kResultTexelBytes = 8;

constexpr char kDecodedMagic[8] = {'C', 'R', 'V', 'D', 'E', 'C', '0', '2'};
constexpr std::size_t kPixelOffset = 64;
constexpr int kResultDescriptor = 3;
// While it decodes, the decoder notes here how many of the file's bytes it
// has read through, as a std::uint64_t; the viewer shows it as progress.
// Between the header and the pixels: neither the pixels nor the header,
// written last, overwrite it. It is the decoder's word like
// everything else here, so the viewer bounds it before showing it.
constexpr std::size_t kProgressOffset = 56;
static_assert(sizeof(DecodedHeader) <= kProgressOffset, "header must fit before the progress note");
static_assert(kProgressOffset + sizeof(std::uint64_t) <= kPixelOffset, "progress note must fit before the pixels");

// Once it has read the file's header, and before it decodes the pixels, the
// decoder may note the picture's size here, in one write, so that the viewer
// can make texture storage of that size ready while the decoder works. A
// decoder notes only a size it will deliver: a result whose header gives
// another size is refused, as any result whose header does not hold.
struct SizeNote {
    std::int32_t width;
    std::int32_t height;
};
constexpr std::size_t kSizeNoteOffset = 40;
static_assert(sizeof(DecodedHeader) <= kSizeNoteOffset, "the header must end before the size note");
static_assert(kSizeNoteOffset + sizeof(SizeNote) <= kProgressOffset, "the size note must end before the progress");

// As rows of the noted size become final, top first, the decoder notes here
// how many are, as a std::uint32_t in one aligned write, so that the viewer
// can upload them while the rest are made. The decoder's word again: the
// viewer takes it for no more than which rows to upload, never beyond the
// noted height, never going back; what the result is, only the header says.
constexpr std::size_t kRowsReadyOffset = 48;
static_assert(kSizeNoteOffset + sizeof(SizeNote) <= kRowsReadyOffset, "the size note must end before the rows");
static_assert(kRowsReadyOffset + sizeof(std::uint32_t) <= kProgressOffset, "the rows must end before the progress");

// The decoder's exit codes, away from 1: runtimes that catch a crash (a
// sanitizer, an abort handler) commonly exit with 1, and that must read as a
// crash, not as a file the decoder turned down.
enum DecoderExit : int {
    DecoderDecoded = 0,
    DecoderUsage = 64,
    DecoderUndecodable = 65,
    DecoderUnreadable = 66,   // the file cannot be opened or read at all
    DecoderTooLarge = 67,     // a side is longer than the viewer's largest texture; the size is noted
    DecoderOutOfMemory = 70,  // an allocation failed: the memory limit was reached
    DecoderUnconfinable = 71,  // the kernel would not take the system call filter
    DecoderOutputFailed = 74,
};

// Limits the decoder sets on itself, from CORVANE_DECODE_TIME_LIMIT (CPU
// seconds) and CORVANE_DECODE_MEMORY_LIMIT (MiB of address space; 0: none),
// and the longest side the viewer can show, from CORVANE_DECODE_LARGEST_SIDE
// (its driver's largest texture; 0 or unset: not known). The viewer waits the
// time limit plus a margin in wall-clock time. A value that is not a whole
// number in range keeps the default, and `complaint`, if given, says so in
// words for the user.
struct DecodeLimits {
    static constexpr unsigned kDefaultSeconds = 60;
    static constexpr unsigned kMostSeconds = 86399;
    static constexpr std::uint64_t kDefaultMiB = 12288;
    // 16 TiB: far beyond any machine's memory, and far enough below 2^64
    // bytes that no size derived from it can wrap.
    static constexpr std::uint64_t kMostMiB = std::uint64_t(1) << 24;
    // Twice the largest texture side any driver offers today; a side no
    // longer than this makes no product of sides and bytes wrap.
    static constexpr std::uint64_t kMostSide = std::uint64_t(1) << 16;

    unsigned timeSeconds = kDefaultSeconds;
    std::uint64_t memoryMiB = kDefaultMiB;
    std::uint64_t largestSide = 0;

    static DecodeLimits fromEnvironment(std::string *complaint = nullptr);

    // The memory limit in bytes; 0: none.
    std::uint64_t memoryBytes() const { return memoryMiB << 20; }
    // The longest side a result may have.
    std::uint64_t longestSide() const { return largestSide > 0 ? largestSide : kMostSide; }
};

namespace DecodeLimitsDetail {
enum class Reading { Unset, Number, NotANumber };

inline Reading readNumber(const char *name, std::uint64_t &value)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return Reading::Unset;
    char *end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] < '0' || text[0] > '9')
        return Reading::NotANumber;
    value = parsed;
    return Reading::Number;
}

// Reads `name` into `value` when it holds a whole number from `least` to
// `most`; otherwise leaves `value` and adds a sentence to `complaint`.
inline void readBounded(const char *name, std::uint64_t least, std::uint64_t most, const char *unit,
                        const char *extra, std::uint64_t &value, std::string *complaint)
{
    std::uint64_t parsed = 0;
    const Reading reading = readNumber(name, parsed);
    if (reading == Reading::Unset)
        return;
    if (reading == Reading::Number && parsed >= least && parsed <= most) {
        value = parsed;
        return;
    }
    if (!complaint)
        return;
    if (!complaint->empty())
        *complaint += ' ';
    *complaint += std::string(name) + "=" + std::getenv(name) + " is not a whole number of " + unit + " from "
                + std::to_string(least) + " to " + std::to_string(most) + extra + "; the default of "
                + std::to_string(value) + " " + unit + " applies.";
}
} // namespace DecodeLimitsDetail

inline DecodeLimits DecodeLimits::fromEnvironment(std::string *complaint)
{
    DecodeLimits limits;
    if (complaint)
        complaint->clear();
    std::uint64_t seconds = limits.timeSeconds;
    DecodeLimitsDetail::readBounded("CORVANE_DECODE_TIME_LIMIT", 1, kMostSeconds, "seconds", "", seconds, complaint);
    limits.timeSeconds = static_cast<unsigned>(seconds);
    DecodeLimitsDetail::readBounded("CORVANE_DECODE_MEMORY_LIMIT", 0, kMostMiB, "MiB", " (0: no limit)",
                                    limits.memoryMiB, complaint);
    DecodeLimitsDetail::readBounded("CORVANE_DECODE_LARGEST_SIDE", 0, kMostSide, "texels", " (0: not known)",
                                    limits.largestSide, complaint);
    return limits;
}

// The largest result file a decoder held to `limits` can hand over, header
// included: the largest picture the viewer can show, the longest side
// squared, and never more than the memory limit. A decoder under a crafted
// file's control could otherwise fill memory and swap with the file's
// pages, which no address-space limit counts. Where the viewer's side is not
// known, the machine's memory bounds it instead. The decoder limits the
// files it may write to this size; the viewer maps nothing larger.
inline std::uint64_t largestResultBytes(const DecodeLimits &limits)
{
    std::uint64_t pixelBytes = 0;
    if (limits.largestSide > 0) {
        pixelBytes = limits.longestSide() * limits.longestSide() * kResultTexelBytes;
    } else {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        pixelBytes = pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize)
                                               : std::uint64_t(1) << 40;
    }
    if (limits.memoryMiB > 0)
        pixelBytes = std::min(pixelBytes, limits.memoryBytes());
    return kPixelOffset + pixelBytes;
}

// The one rule for the size of a result, which the decoder's hand-over, its
// size note and the viewer's adoption and storage all follow: the layout is
// the one results come in, each side from 1 to the longest the limits allow,
// and the pixels' bytes within the largest result. Sides are bounded before
// they are multiplied, and the products are checked all the same.
enum class ResultSize {
    Sound,
    NoResult,     // a layout no result has, or a side of 0 or less
    SideTooLong,  // longer than the viewer's largest texture, or than any
    OverLimit,    // more bytes than the largest result
};

inline ResultSize judgeResultSize(const DecodeLimits &limits, std::int64_t width, std::int64_t height,
                                  std::uint32_t format, std::uint32_t type, std::uint64_t &pixelBytes)
{
    pixelBytes = 0;
    if (format != kResultFormat || type != kResultType || width < 1 || height < 1)
        return ResultSize::NoResult;
    if (std::uint64_t(width) > limits.longestSide() || std::uint64_t(height) > limits.longestSide())
        return ResultSize::SideTooLong;
    std::uint64_t texels = 0;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(std::uint64_t(width), std::uint64_t(height), &texels)
        || __builtin_mul_overflow(texels, kResultTexelBytes, &bytes)
        || bytes > largestResultBytes(limits) - kPixelOffset)
        return ResultSize::OverLimit;
    pixelBytes = bytes;
    return ResultSize::Sound;
}

// The pixels' bytes of a sound result of `width` x `height`, or 0.
inline std::uint64_t resultPixelBytes(const DecodeLimits &limits, std::int64_t width, std::int64_t height)
{
    std::uint64_t bytes = 0;
    judgeResultSize(limits, width, height, kResultFormat, kResultType, bytes);
    return bytes;
}
