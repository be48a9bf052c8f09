#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool readAll(int fd, QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

bool readRegularFile(const QByteArray &encodedName, QByteArray &bytes)
{
    bytes.clear();
    // Non-blocking so that opening a pipe does not wait for a writer; it has
    // no effect on reading a regular file.
    const int fd = open(encodedName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    bool whole = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (whole) {
        bytes.resize(static_cast<qsizetype>(status.st_size));
        whole = readAll(fd, bytes);
    }
    close(fd);
    if (!whole)
        bytes.clear();
    return whole;
}
