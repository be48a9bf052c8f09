// Stands in for the decoder where a test must hold a decode for certain,
// however fast the machine or the file: it takes the request as the decoder
// does, and if a pipe named like the file with ".hold" appended exists, it
// notes the picture's size as the decoder does once it has read the header,
// then waits until the test writes to that pipe or closes its end of it.
// Then it becomes the real decoder beside it, with the same request,
// descriptors and environment.
#include "PictureSize.h"
#include "ResultHandover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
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

// What the decoder notes ahead of the pixels, where the header tells it.
void noteSize(const std::string &name)
{
    std::ifstream file(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int width = 0;
    int height = 0;
    if (pictureSizeFromHeader(ByteSpan(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()), width,
                              height))
        noteDecodedSize(width, height);
}

void holdIfAsked(const std::string &name)
{
    const std::string hold = name + ".hold";
    struct stat about {};
    if (stat(hold.c_str(), &about) != 0 || !S_ISFIFO(about.st_mode))
        return;
    noteSize(name);
    // Not blocking in open: with the test's end gone the read below sees
    // the end of the pipe at once, instead of waiting for a writer.
    const int fd = open(hold.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, 0);
    char c;
    while (read(fd, &c, 1) < 0 && errno == EINTR) {
    }
    close(fd);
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
