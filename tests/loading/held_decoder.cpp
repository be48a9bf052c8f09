// Stands in for the decoder where a test must hold a decode for certain,
// however fast the machine or the file: it takes the request as the decoder
// does, and if a pipe named like the file with ".hold" appended exists, it
// notes the picture's size as the decoder does once it has read the header,
// then waits until the test writes to that pipe or closes its end of it.
// Then it becomes the real decoder beside it, with the same request,
// descriptors and environment. A file of the banded picture (see
// BandedPicture.h) it hands over itself instead.
#include "BandedPicture.h"
#include "DecodeProtocol.h"
#include "PictureSize.h"
#include "ResultHandover.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {
std::string request()
{
    std::string name;
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1)
        name += c;
    return name;
}

std::string contents(const std::string &name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What the decoder notes ahead of the pixels, where the header tells it.
void noteSize(const std::string &name)
{
    const std::string bytes = contents(name);
    int width = 0;
    int height = 0;
    if (pictureSizeFromHeader(ByteSpan(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()), width,
                              height))
        noteDecodedSize(width, height);
}

bool holdAsked(const std::string &name)
{
    struct stat about {};
    return stat((name + ".hold").c_str(), &about) == 0 && S_ISFIFO(about.st_mode);
}

void hold(const std::string &name)
{
    const std::string pipe = name + ".hold";
    // Not blocking in open: with the test's end gone the read below sees
    // the end of the pipe at once, instead of waiting for a writer.
    const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, 0);
    char c;
    while (read(fd, &c, 1) < 0 && errno == EINTR) {
    }
    close(fd);
}

void holdIfAsked(const std::string &name)
{
    if (!holdAsked(name))
        return;
    noteSize(name);
    hold(name);
}

bool writeAt(const void *data, std::size_t size, std::uint64_t offset)
{
    return pwrite(kResultDescriptor, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The file's words if it asks for the banded picture, else nothing. Only
// a regular file is looked at: the tests also open folders and pipes.
std::string bandedSpec(const std::string &name)
{
    struct stat about {};
    if (stat(name.c_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return {};
    const std::string bytes = contents(name);
    return bytes.compare(0, sizeof kBandedMagic - 1, kBandedMagic) == 0 ? bytes : std::string();
}

// The banded picture, band by band, each noted ready once written.
int handOverBands(const std::string &spec, const std::string &name)
{
    std::istringstream words(spec);
    std::string magic;
    std::string ending;
    int width = 0;
    int height = 0;
    words >> magic >> width >> height >> ending;
    if (width < 1 || height < kBandCount)
        return DecoderUsage;
    const std::uint64_t rowBytes = std::uint64_t(width) * kResultTexelBytes;
    if (!noteDecodedSize(width, height) || ftruncate(kResultDescriptor, off_t(kPixelOffset + height * rowBytes)) != 0)
        return DecoderOutputFailed;
    for (int band = 0; band < kBandCount; ++band) {
        const int first = band == 0 ? 0 : bandEnd(band - 1, height);
        const std::vector<Half> rows = bandedRows(width, height, first, bandEnd(band, height));
        if (!writeAt(rows.data(), rows.size() * sizeof(Half), kPixelOffset + first * rowBytes))
            return DecoderOutputFailed;
        noteRowsReady(static_cast<std::uint32_t>(bandEnd(band, height)));
        if (band + 1 != kBandCount / 2)
            continue;
        if (holdAsked(name))
            hold(name);
        if (ending == "crash") {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            raise(SIGSEGV);
        }
    }
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = width;
    header.height = ending == "other-size" ? height - 1 : height;
    header.format = kResultFormat;
    header.type = kResultType;
    header.byteCount = std::uint64_t(header.height) * rowBytes;
    header.shownFormat = kResultFormat;
    header.shownType = kResultType;
    return writeAt(&header, sizeof header, 0) ? DecoderDecoded : DecoderOutputFailed;
}

// The request again on standard input, as the real decoder reads it.
bool handOn(const std::string &name)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const bool written = write(ends[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
    close(ends[1]);
    const bool moved = dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
    close(ends[0]);
    return written && moved;
}
} // namespace

int main()
{
    const std::string name = request();
    if (const std::string spec = bandedSpec(name); !spec.empty())
        return handOverBands(spec, name);
    holdIfAsked(name);
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || !handOn(name))
        return 127;
    std::string decoder(self, static_cast<std::size_t>(length));
    decoder = decoder.substr(0, decoder.rfind('/') + 1) + "corvane-decode";
    char *const argv[] = {decoder.data(), nullptr};
    execv(decoder.c_str(), argv);
    return 127;
}
