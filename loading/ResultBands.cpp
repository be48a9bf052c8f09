#include "ResultBands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

ResultBands::ResultBands(int resultFd, SizeNote size, std::uint64_t pixelBytes)
    : fd_(resultFd), size_(size), fileBytes_(static_cast<std::size_t>(kPixelOffset + pixelBytes))
{
}

ResultBands::~ResultBands()
{
    if (mapping_)
        munmap(const_cast<unsigned char *>(mapping_), fileBytes_);
}

bool ResultBands::mapped()
{
    if (mapping_ || hopeless_)
        return mapping_ != nullptr;
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        hopeless_ = true;
        return false;
    }
    // Still growing: the decoder gives the file its length before its rows.
    if (static_cast<std::uint64_t>(info.st_size) < fileBytes_)
        return false;
    // A result longer than its pixels is refused in the end anyway. Sealed,
    // the length checked again is the one the mapping keeps; the decoder
    // needs neither to shrink nor to grow a file of its noted size.
    if (static_cast<std::uint64_t>(info.st_size) != fileBytes_
        || fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0 || fstat(fd_, &info) != 0
        || static_cast<std::uint64_t>(info.st_size) != fileBytes_) {
        hopeless_ = true;
        return false;
    }
    void *mapping = mmap(nullptr, fileBytes_, PROT_READ, MAP_SHARED, fd_, 0);
    if (mapping == MAP_FAILED) {
        hopeless_ = true;
        return false;
    }
    mapping_ = static_cast<const unsigned char *>(mapping);
    return true;
}

bool ResultBands::next(PixelBand &band)
{
    std::uint32_t noted = 0;
    if (pread(fd_, &noted, sizeof noted, static_cast<off_t>(kRowsReadyOffset)) != static_cast<ssize_t>(sizeof noted))
        return false;
    const int ready = static_cast<int>(std::min<std::uint32_t>(noted, static_cast<std::uint32_t>(size_.height)));
    if (ready <= handed_ || !mapped())
        return false;
    const std::size_t rowBytes = std::size_t(size_.width) * kResultTexelBytes;
    band.width = size_.width;
    band.firstRow = handed_;
    band.rows = ready - handed_;
    band.pixels = mapping_ + kPixelOffset + std::size_t(handed_) * rowBytes;
    handed_ = ready;
    return true;
}
