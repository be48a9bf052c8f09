// corvane-decode: decodes one image file for the viewer in a process of its
// own, so that a decoder crash, hang or runaway allocation on a damaged file
// costs this process and nothing else. The viewer starts it ahead of need:
// it loads its libraries, then waits for the file's name on descriptor 0 and
// writes the result into the memory file at descriptor 3.
//
// The stages run in a fixed order: everything that needs the file system
// (the decoder libraries, the file itself) comes first; then the decoder
// confines itself, and only then is the first byte of the file interpreted.
#include "DecodeProtocol.h"
#include "DecodeRequest.h"
#include "DecoderConfinement.h"
#include "DecoderLimits.h"
#include "DecoderMemory.h"
#include "ImageLoader.h"
#include "OtherDecoders.h"
#include "PictureSize.h"
#include "ReadPastEndWatch.h"
#include "ResultHandover.h"
#include "WholeFile.h"
#include "WorkerPool.h"

#include <QByteArray>

#include <unistd.h>

#include <optional>

namespace {

// Every library a decoder may use is loaded and set up here, before the
// file's bytes are looked at.
void initDecoders()
{
    initImageLibrary();
    loadOtherDecoders();
}

// The exit code for a picture of this size that is not to be handed over,
// or 0 for one that is. A side longer than the viewer can show is its
// "too large"; a picture within the sides but over the largest result is
// one too large for the memory the decoder may use.
int sizeRefusal(const DecodeLimits &limits, int width, int height)
{
    std::uint64_t bytes = 0;
    switch (judgeResultSize(limits, width, height, kResultFormat, kResultType, bytes)) {
    case ResultSize::Sound:
        return 0;
    case ResultSize::SideTooLong:
        return DecoderTooLarge;
    case ResultSize::OverLimit:
        return DecoderOutOfMemory;
    case ResultSize::NoResult:
        break;
    }
    return DecoderUndecodable;
}

} // namespace

int main(int argc, char **)
{
    if (argc != 1)
        return DecoderUsage;
    const DecodeLimits limits = DecodeLimits::fromEnvironment();
    if (!limitDecoder(limits))
        return DecoderUnconfinable;
    quitWhenMemoryRunsOut(limits.memoryBytes());
    ReadPastEndWatch::quitWhenReadingRunsAway(DecoderUndecodable);
    initDecoders();
    const QByteArray encodedName = requestedFileName();
    WholeFile file;
    // A file that cannot be read is told apart from one that is no image:
    // only the first is the user's to mend, with permissions or another name.
    if (!isOpenableFileName(encodedName) || !file.open(encodedName))
        return DecoderUnreadable;
    if (!confineDecoder())
        return DecoderUnconfinable;
    // Only now: the kernel gives a process with threads no namespaces of
    // its own, and the filter lets threads be started.
    WorkerPool pool;
    // The size first, where the header tells it: the viewer makes storage
    // for the picture while the pixels are decoded.
    int notedWidth = 0;
    int notedHeight = 0;
    const QByteArray &bytes = file.bytes();
    std::optional<ResultPagesAhead> pagesAhead;
    if (pictureSizeFromHeader(ByteSpan(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                       static_cast<std::size_t>(bytes.size())),
                              notedWidth, notedHeight)) {
        // Noted also when refused: the viewer names the size it cannot show.
        if (!noteDecodedSize(notedWidth, notedHeight))
            return DecoderOutputFailed;
        // Refused before a single pixel is decoded.
        if (const int refusal = sizeRefusal(limits, notedWidth, notedHeight))
            return refusal;
        pagesAhead.emplace(notedWidth, notedHeight);
    }
    HandOverImage image;
    // The pages a decoder has read through go while it decodes: a large
    // file need not stay whole in memory beside its decoded picture. How
    // far it has got is the viewer's progress to show.
    const auto letGo = [&file](std::size_t offset) {
        file.forgetBefore(offset);
        noteReadProgress(offset);
    };
    if (!decodeWithEveryDecoder(encodedName, file.bytes(), letGo) || !currentImageForHandOver(image))
        return DecoderUndecodable;
    // Pixels that do not fill the size the header gave are a damaged file.
    if (notedWidth > 0 && (image.rows.width() != notedWidth || image.rows.height() != notedHeight))
        return DecoderUndecodable;
    if (const int refusal = sizeRefusal(limits, image.rows.width(), image.rows.height()))
        return noteDecodedSize(image.rows.width(), image.rows.height()) ? refusal : DecoderOutputFailed;
    // The file's bytes are not needed any more: their memory goes before the
    // converted pixels are written.
    file.forgetBefore(file.bytes().size());
    if (pagesAhead)
        pagesAhead->finish();
    const int code = handOverResult(image, pool) ? DecoderDecoded : DecoderOutputFailed;
    // The viewer waits for this process to end: tearing down the libraries,
    // the threads and the decoded picture would only keep it waiting.
    _exit(code);
}
