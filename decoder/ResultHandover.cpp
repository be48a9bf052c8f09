#include "ResultHandover.h"

#include "DecodeProtocol.h"
#include "HalfFloatRange.h"
#include "ImageLoader.h"
#include "WorkerPool.h"

#include <IL/il.h>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// About a quarter of a megabyte of zeros at a time: large enough that the
// write is cheap.
constexpr std::size_t kPieceBytes = 256 * 1024;
// The part of the result a thread converts into at a time: large enough
// that mapping it is cheap, small enough that the threads share the rows
// evenly.
constexpr std::size_t kWindowBytes = 2 * 1024 * 1024;

unsigned currentInteger(ILenum what)
{
    return static_cast<unsigned>(ilGetInteger(what));
}

// A palette entry as DevIL's own conversion to RGBA reads it.
bool paletteTexels(std::vector<RgbaHalfRows::Texel> &texels)
{
    const ILubyte *palette = ilGetPalette();
    const unsigned entries = currentInteger(IL_PALETTE_NUM_COLS);
    const unsigned bytesPerEntry = currentInteger(IL_PALETTE_BPP);
    if (!palette || entries == 0 || entries > 256)
        return false;
    int red = 0;
    int blue = 2;
    bool hasAlpha = false;
    switch (currentInteger(IL_PALETTE_TYPE)) {
    case IL_PAL_RGB24:
    case IL_PAL_RGB32:
        break;
    case IL_PAL_RGBA32:
        hasAlpha = true;
        break;
    case IL_PAL_BGR24:
    case IL_PAL_BGR32:
        red = 2;
        blue = 0;
        break;
    case IL_PAL_BGRA32:
        red = 2;
        blue = 0;
        hasAlpha = true;
        break;
    default:
        return false;
    }
    if (bytesPerEntry < (hasAlpha ? 4u : 3u))
        return false;
    for (unsigned i = 0; i < entries; ++i) {
        const ILubyte *entry = palette + std::size_t(i) * bytesPerEntry;
        texels.push_back(RgbaHalfRows::texelFromBytes(entry[red], entry[1], entry[blue], hasAlpha ? entry[3] : 255));
    }
    return true;
}

bool writeAllAt(int fd, const void *data, std::size_t size, std::uint64_t offset)
{
    const char *from = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = pwrite(fd, from, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        from += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

// Whether DevIL's bound image holds `width` x `height` pixels of
// `pixelBytes` bytes each. The conversion reads the pixels by the layout the
// format and type name; the data DevIL allocated is sized by its own count
// of bytes a pixel, which a damaged file may leave out of step with them.
bool currentDataHolds(int width, int height, unsigned pixelBytes)
{
    const std::uint64_t needed = std::uint64_t(width) * std::uint64_t(height) * pixelBytes;
    return pixelBytes > 0 && currentInteger(IL_IMAGE_BYTES_PER_PIXEL) == pixelBytes
        && needed <= currentInteger(IL_IMAGE_SIZE_OF_DATA);
}

} // namespace

bool currentImageForHandOver(HandOverImage &image)
{
    const int width = ilGetInteger(IL_IMAGE_WIDTH);
    const int height = ilGetInteger(IL_IMAGE_HEIGHT);
    const auto *pixels = static_cast<const std::uint8_t *>(ilGetData());
    if (width <= 0 || height <= 0 || !pixels)
        return false;
    if (currentInteger(IL_IMAGE_FORMAT) == IL_COLOUR_INDEX && currentDataHolds(width, height, 1)) {
        std::vector<RgbaHalfRows::Texel> palette;
        if (paletteTexels(palette)) {
            image.rows = RgbaHalfRows(width, height, pixels, std::move(palette));
            image.shownFormat = IL_RGBA;
            image.shownType = IL_FLOAT;
            return image.rows.valid();
        }
    }
    if (!isUploadable(currentInteger(IL_IMAGE_FORMAT), currentInteger(IL_IMAGE_TYPE))
        && !ilConvertImage(IL_RGBA, IL_FLOAT))
        return false;
    clampCurrentToHalfRange();
    const PixelUpload upload = currentImageUpload();
    if (!currentDataHolds(upload.width, upload.height,
                          unsigned(componentCount(upload.format) * componentBytes(upload.type))))
        return false;
    image.rows = RgbaHalfRows(upload);
    image.shownFormat = upload.format;
    image.shownType = upload.type;
    return image.rows.valid();
}

namespace {

// Converts rows [first, first + count) straight into the memory file, the
// window of it they fill mapped for the while: no copy through the kernel,
// whose writes to one file take turns however many threads make them, and
// only the window's pages count towards this process's memory. Where the
// window cannot be mapped, the rows are converted into `aside` and written.
bool convertIntoResult(const RgbaHalfRows &rows, std::size_t first, std::size_t count, std::vector<Half> &aside)
{
    const std::size_t rowHalves = std::size_t(rows.width()) * 4;
    const std::size_t rowBytes = rowHalves * sizeof(Half);
    const std::uint64_t begin = kPixelOffset + first * rowBytes;
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t mapBegin = begin / page * page;
    const std::size_t mapBytes = static_cast<std::size_t>(begin - mapBegin + count * rowBytes);
    const auto convertInto = [&](Half *out) {
        for (std::size_t r = 0; r < count; ++r)
            rows.convertRow(static_cast<int>(first + r), out + r * rowHalves);
    };
    void *mapped = mmap(nullptr, mapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kResultDescriptor,
                        static_cast<off_t>(mapBegin));
    if (mapped != MAP_FAILED) {
        convertInto(reinterpret_cast<Half *>(static_cast<char *>(mapped) + (begin - mapBegin)));
        munmap(mapped, mapBytes);
        return true;
    }
    aside.resize(rowHalves * count);
    convertInto(aside.data());
    return writeAllAt(kResultDescriptor, aside.data(), count * rowBytes, begin);
}

// The pool takes pieces in order but finishes them in any: the rows noted
// ready are those of the unbroken run of finished pieces from the top.
class RowsReady {
public:
    RowsReady(std::size_t pieces, std::size_t rowsPerPiece, std::size_t height)
        : done_(pieces, false), rowsPerPiece_(rowsPerPiece), height_(height)
    {
    }

    void pieceDone(std::size_t piece)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[piece] = true;
        const std::size_t before = unbroken_;
        while (unbroken_ < done_.size() && done_[unbroken_])
            ++unbroken_;
        // Under the lock: the notes go out in the order they grow.
        if (unbroken_ > before)
            noteRowsReady(static_cast<std::uint32_t>(std::min(unbroken_ * rowsPerPiece_, height_)));
    }

private:
    std::mutex mutex_;
    std::vector<bool> done_;
    std::size_t unbroken_ = 0;
    const std::size_t rowsPerPiece_;
    const std::size_t height_;
};

} // namespace

bool handOverResult(const HandOverImage &image, WorkerPool &pool)
{
    const int fd = kResultDescriptor;
    const RgbaHalfRows &rows = image.rows;
    const std::size_t rowBytes = std::size_t(rows.width()) * 4 * sizeof(Half);
    // A window's rows at most, and a share for every thread at least: a
    // 512 x 512 picture is one window, which one thread alone converted.
    const std::size_t rowsPerWindow = std::max<std::size_t>(1, kWindowBytes / rowBytes);
    const std::size_t rowsPerThread = (std::size_t(rows.height()) + pool.threads() - 1) / pool.threads();
    const std::size_t rowsPerPiece = std::max<std::size_t>(1, std::min(rowsPerWindow, rowsPerThread));
    const std::size_t pieces = (std::size_t(rows.height()) + rowsPerPiece - 1) / rowsPerPiece;
    // The file gets its whole length first: a mapped page past its end could
    // not be written.
    const Half lastTexel[4] = {};
    if (!writeAllAt(fd, lastTexel, sizeof lastTexel, kPixelOffset + rows.height() * rowBytes - sizeof lastTexel))
        return false;
    std::vector<std::vector<Half>> aside(pool.threads());
    std::atomic<bool> failed{false};
    RowsReady ready(pieces, rowsPerPiece, std::size_t(rows.height()));
    pool.run(pieces, [&](std::size_t piece, unsigned thread) {
        const std::size_t first = piece * rowsPerPiece;
        const std::size_t count = std::min(rowsPerPiece, std::size_t(rows.height()) - first);
        if (!convertIntoResult(rows, first, count, aside[thread]))
            failed = true;
        else
            ready.pieceDone(piece);
    });
    if (failed)
        return false;
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = rows.width();
    header.height = rows.height();
    header.format = kResultFormat;
    header.type = kResultType;
    header.byteCount = std::uint64_t(rows.height()) * rowBytes;
    header.shownFormat = image.shownFormat;
    header.shownType = image.shownType;
    // The header alone: the size note after it stays for the viewer to
    // check against the header.
    return writeAllAt(fd, &header, sizeof header, 0);
}

ResultPagesAhead::ResultPagesAhead(int width, int height)
{
    const std::uint64_t end = kPixelOffset + std::uint64_t(width) * std::uint64_t(height) * 4 * sizeof(Half);
    thread_ = std::thread([this, end] {
        // Only on a core nothing else wants: where the viewer makes storage
        // for the picture meanwhile, or the machine has two cores, the
        // zeros would take turns with the decode or the viewer. Where the
        // kernel will not, it writes at the usual priority.
        const sched_param idle{};
        sched_setscheduler(0, SCHED_IDLE, &idle);
        // Never written, so it costs no memory of its own.
        static const char zeros[kPieceBytes] = {};
        for (std::uint64_t offset = kPixelOffset; offset < end && !stop_; offset += kPieceBytes) {
            // A write that fails leaves the rest to the hand-over, which says so.
            if (!writeAllAt(kResultDescriptor, zeros, std::min<std::uint64_t>(kPieceBytes, end - offset),
                            offset))
                return;
        }
    });
}

ResultPagesAhead::~ResultPagesAhead()
{
    finish();
}

void ResultPagesAhead::finish()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

bool noteDecodedSize(int width, int height)
{
    const SizeNote note{width, height};
    return writeAllAt(kResultDescriptor, &note, sizeof note, kSizeNoteOffset);
}

void noteRowsReady(std::uint32_t rows)
{
    // Like the progress, a note missed costs only the overlap.
    writeAllAt(kResultDescriptor, &rows, sizeof rows, kRowsReadyOffset);
}

void noteReadProgress(std::uint64_t bytesRead)
{
    // One aligned write of the whole value: the viewer never reads half of it.
    writeAllAt(kResultDescriptor, &bytesRead, sizeof bytesRead, kProgressOffset);
}
