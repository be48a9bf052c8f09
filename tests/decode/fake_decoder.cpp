// Stands in for the decoder process and misbehaves in the way the file it is
// asked for names (its whole content is the mode), so the viewer's side can
// be tested against every way a real decoder can fail on a damaged file.
#include "DecodeProtocol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
constexpr std::uint32_t kRgba = kResultFormat;
constexpr std::uint32_t kHalf = kResultType;

// Waits for the request as the real decoder does, then reads the file.
std::string requestedMode()
{
    std::string name;
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1)
        name += c;
    std::ifstream file(name);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int writeHeader(std::int32_t width, std::int32_t height, std::uint32_t format, std::uint32_t type,
                std::uint64_t claimed, std::uint64_t written)
{
    const std::uint64_t total = kPixelOffset + written;
    if (ftruncate(kResultDescriptor, static_cast<off_t>(total)) != 0)
        return DecoderOutputFailed;
    void *mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, kResultDescriptor, 0);
    if (mapped == MAP_FAILED)
        return DecoderOutputFailed;
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = width;
    header.height = height;
    header.format = format;
    header.type = type;
    header.byteCount = claimed;
    header.shownFormat = 0x1907;  // RGB
    header.shownType = 0x1401;    // UBYTE
    std::memcpy(mapped, &header, sizeof header);
    std::memset(static_cast<char *>(mapped) + kPixelOffset, 0x7f, written);
    munmap(mapped, total);
    return DecoderDecoded;
}

// The environment the decoder was given, one variable a line, handed over
// as a picture one texel high, eight bytes a texel, filled up with newlines.
int handOverEnvironment()
{
    std::string text;
    for (char **entry = environ; *entry; ++entry)
        (text += *entry) += '\n';
    text.resize((text.size() + 7) / 8 * 8, '\n');
    const auto width = static_cast<std::int32_t>(text.size() / 8);
    const int status = writeHeader(width, 1, kRgba, kHalf, text.size(), text.size());
    if (status != DecoderDecoded)
        return status;
    void *mapped = mmap(nullptr, kPixelOffset + text.size(), PROT_WRITE, MAP_SHARED, kResultDescriptor, 0);
    if (mapped == MAP_FAILED)
        return DecoderOutputFailed;
    std::memcpy(static_cast<char *>(mapped) + kPixelOffset, text.data(), text.size());
    munmap(mapped, kPixelOffset + text.size());
    return DecoderDecoded;
}
} // namespace

int main()
{
    const std::string m = requestedMode();
    if (m == "segfault")
        std::raise(SIGSEGV);
    if (m == "abort")
        std::abort();
    if (m == "sleep")
        for (;;)
            pause();
    if (m == "spin")
        for (volatile unsigned long i = 0;; i = i + 1) {
        }
    if (m == "odd-exit")
        return 77;
    if (m == "no-output")
        return DecoderDecoded;
    if (m == "short-pixels")  // claims 2 x 2 RGBA halves, writes 4 bytes
        return writeHeader(2, 2, kRgba, kHalf, 32, 4);
    if (m == "lying-count")  // a count that does not match the size
        return writeHeader(2, 2, kRgba, kHalf, 8, 32);
    if (m == "double")  // components no upload takes
        return writeHeader(1, 1, kRgba, 0x140A, 32, 32);
    if (m == "bytes")  // a layout an upload takes, but not the one results come in
        return writeHeader(2, 1, kRgba, 0x1401, 8, 8);
    if (m == "negative")
        return writeHeader(-2, 2, kRgba, kHalf, 32, 32);
    if (m == "huge")  // dimensions whose product overflows 32 bits
        return writeHeader(65536, 65536, kRgba, 0x1406, 0, 16);
    if (m == "environment")  // luminance bytes
        return handOverEnvironment();
    if (m == "noted-then-sleep") {  // notes a size ahead, then never gets to the pixels
        const SizeNote note{7, 3};
        if (pwrite(kResultDescriptor, &note, sizeof note, kSizeNoteOffset) != static_cast<ssize_t>(sizeof note))
            return DecoderOutputFailed;
        for (;;)
            pause();
    }
    if (m == "good")  // 2 x 1 RGBA halves, every byte 0x7f
        return writeHeader(2, 1, kRgba, kHalf, 16, 16);
    return DecoderUndecodable;
}
