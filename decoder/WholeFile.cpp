#include "WholeFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

WholeFile::~WholeFile()
{
    bytes_ = QByteArray();
    if (mapping_)
        munmap(mapping_, size_);
}

bool WholeFile::open(const QByteArray &encodedName)
{
    if (mapping_)
        return false;
    // Non-blocking so that opening a pipe does not wait for a writer; it has
    // no effect on reading a regular file.
    const int fd = ::open(encodedName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    bool whole = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (whole && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        // Private and read-only: the pages are the file's own, shared with
        // the page cache. The descriptor is not needed to read them.
        void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        whole = mapped != MAP_FAILED;
        if (whole) {
            mapping_ = mapped;
            size_ = size;
            madvise(mapping_, size_, MADV_SEQUENTIAL);
            bytes_ = QByteArray::fromRawData(static_cast<const char *>(mapping_), static_cast<qsizetype>(size_));
        }
    }
    close(fd);
    return whole;
}

void WholeFile::forgetBefore(std::size_t offset)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(offset, size_) / page * page;
    if (!mapping_ || end <= forgotten_)
        return;
    madvise(static_cast<char *>(mapping_) + forgotten_, end - forgotten_, MADV_DONTNEED);
    forgotten_ = end;
}
