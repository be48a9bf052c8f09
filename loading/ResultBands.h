#pragma once

#include "DecodeProtocol.h"

#include <cstddef>
#include <cstdint>

// Rows of a picture on its way, top first: `rows` rows of `width` RGBA half
// texels from `firstRow` on, tightly packed.
struct PixelBand {
    int width = 0;
    int firstRow = 0;
    int rows = 0;
    const void *pixels = nullptr;
};

// The rows a decoder still at work has noted ready in its result file, for
// the viewer to upload while the rest are made. The decoder could truncate
// the file under a mapping and fault the viewer, so nothing is mapped
// before the file has exactly the length the judged size gives and is
// sealed against shrinking and growing; and nothing beyond that length is
// mapped. The note is bounded by the size and never goes back.
class ResultBands {
public:
    // `size` is the decoder's noted size, judged sound to `pixelBytes`.
    ResultBands(int resultFd, SizeNote size, std::uint64_t pixelBytes);
    ~ResultBands();
    ResultBands(const ResultBands &) = delete;
    ResultBands &operator=(const ResultBands &) = delete;

    // The rows noted ready since the last band; false while there are none.
    // The pixels stay mapped while this object lives.
    bool next(PixelBand &band);
    // How many rows from the top the bands so far have handed out.
    int handed() const { return handed_; }

private:
    bool mapped();

    int fd_;
    SizeNote size_;
    std::size_t fileBytes_;
    const unsigned char *mapping_ = nullptr;
    // The file can never be a sound result: nothing more is looked at.
    bool hopeless_ = false;
    int handed_ = 0;
};
