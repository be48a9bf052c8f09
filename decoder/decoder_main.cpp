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
#include "DecoderMemory.h"
#include "ImageLoader.h"
#include "OtherDecoders.h"
#include "ReadPastEndWatch.h"
#include "ResultHandover.h"
#include "WholeFile.h"
#include "WorkerPool.h"

#include <QByteArray>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void limitSelf(const DecodeLimits &limits)
{
    // The hard CPU limit sits a little above the soft one: SIGXCPU first,
    // and a kill should the decoder ignore it.
    const rlimit cpu{limits.timeSeconds, limits.timeSeconds + 2};
    setrlimit(RLIMIT_CPU, &cpu);
    // A crash on a damaged file leaves no core behind: it would hold the
    // file's pixels, as large as the picture, wherever the viewer was started.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer runtime has reserved far more address space than any limit
    // by now; there the budget on DevIL's allocations is the only limit.
    if (limits.memoryMiB > 0) {
        const rlim_t bytes = static_cast<rlim_t>(limits.memoryMiB) << 20;
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
#endif
}

// Every library a decoder may use is loaded and set up here, before the
// file's bytes are looked at.
void initDecoders()
{
    initImageLibrary();
    loadOtherDecoders();
}

} // namespace

int main(int argc, char **)
{
    if (argc != 1)
        return DecoderUsage;
    const DecodeLimits limits = DecodeLimits::fromEnvironment();
    limitSelf(limits);
    quitWhenMemoryRunsOut(limits.memoryMiB << 20);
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
    HandOverImage image;
    // The pages a decoder has read through go while it decodes: a large
    // file need not stay whole in memory beside its decoded picture.
    const auto letGo = [&file](std::size_t offset) { file.forgetBefore(offset); };
    if (!decodeWithEveryDecoder(encodedName, file.bytes(), letGo) || !currentImageForHandOver(image))
        return DecoderUndecodable;
    // The file's bytes are not needed any more: their memory goes before the
    // converted pixels are written.
    file.forgetBefore(file.bytes().size());
    const int code = handOverResult(image, pool) ? DecoderDecoded : DecoderOutputFailed;
    // The viewer waits for this process to end: tearing down the libraries,
    // the threads and the decoded picture would only keep it waiting.
    _exit(code);
}
