#pragma once

#include "RgbaHalf.h"

#include <atomic>
#include <cstdint>
#include <thread>

class WorkerPool;

// What the decoder hands the viewer for DevIL's current image: its pixels as
// RGBA half floats, and the format and type "Image Information..." names.
struct HandOverImage {
    RgbaHalfRows rows{PixelUpload{}};
    unsigned shownFormat = 0;
    unsigned shownType = 0;
};

// Describes DevIL's bound image, as decoded, for the hand-over. Palette
// images go straight from their palette; a layout no texture upload takes
// (doubles, an odd palette) is converted to RGBA floats by DevIL first, as
// it always was, and so are named "RGBA" and "FLOAT". false: no pixels.
bool currentImageForHandOver(HandOverImage &image);

// Writes the header and the converted pixels into the memory file the viewer
// passed as the result descriptor, the rows spread over every thread of
// `pool`, noting the rows ready as they are, top first. false: a write
// failed. The caller has judged the size sound.
bool handOverResult(const HandOverImage &image, WorkerPool &pool);

// Notes in the result file that the first `rows` rows of the picture are
// final where they lie in the result: the viewer may upload them while the
// rest are made. Never fewer than noted before; for the noted size only.
void noteRowsReady(std::uint32_t rows);

// Notes in the result file how far the decoder has read through the file.
void noteReadProgress(std::uint64_t bytesRead);

// Notes in the result file the size the picture will have, for the viewer
// to make storage ready while the pixels are decoded. false: the write failed.
bool noteDecodedSize(int width, int height);

// Comes by the result file's pages for a picture of the noted size while the
// picture is decoded, by writing zeros where its pixels will go, in time no
// other work wants: a memory file's fresh pages cost several times what
// writing into them again does, and the decode keeps one core busy.
class ResultPagesAhead {
public:
    ResultPagesAhead(int width, int height);
    ~ResultPagesAhead();
    ResultPagesAhead(const ResultPagesAhead &) = delete;
    ResultPagesAhead &operator=(const ResultPagesAhead &) = delete;

    // Stops at the next piece and returns: the pixels may be written then,
    // and the pages it has not come by are the hand-over's to fault in.
    // Going, it does the same.
    void finish();

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
