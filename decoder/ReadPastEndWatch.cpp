#include "ReadPastEndWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

struct ReadPastEndWatch::Reader {
    const char *data;
    long size;
    long position;
    bool ranPastEnd;
    ReadProgress progress;
    long reported;
    long emptyReads;
};

namespace {

using Reader = ReadPastEndWatch::Reader;

// Told in steps this large, and only up to this far behind the position:
// DevIL's read-ahead cache seeks back by less.
constexpr long kProgressStep = 4L << 20;
constexpr long kProgressLag = 1L << 20;

// Reads past the end that deliver nothing, beyond which a decoder is taken
// to be looping on the missing bytes rather than finishing its picture: far
// more than any reader that checks what it got needs to notice the end.
constexpr long kRunawayReads = 1L << 20;
int runawayExitCode = 0;

void noteEmptyRead(Reader &from)
{
    from.ranPastEnd = true;
    if (++from.emptyReads > kRunawayReads && runawayExitCode != 0)
        _exit(runawayExitCode);
}

void reportProgress(Reader &from)
{
    if (from.progress && from.position - from.reported >= kProgressStep + kProgressLag) {
        from.reported = from.position - kProgressLag;
        from.progress(static_cast<std::size_t>(from.reported));
    }
}

void forgetDevilErrors()
{
    while (ilGetError() != IL_NO_ERROR) {
    }
}

bool devilReportedShortRead()
{
    bool shortRead = false;
    for (ILenum error = ilGetError(); error != IL_NO_ERROR; error = ilGetError())
        shortRead = shortRead || error == IL_FILE_READ_ERROR;
    return shortRead;
}

Reader *reader(ILHANDLE handle)
{
    return static_cast<Reader *>(handle);
}

long bytesLeft(const Reader &from)
{
    return from.position < from.size ? from.size - from.position : 0;
}

// DevIL is only ever handed the handle, never a name to open; a decoder that
// asks for a file of its own by name gets none.
ILHANDLE ILAPIENTRY openNothing(ILconst_string)
{
    return nullptr;
}

void ILAPIENTRY closeNothing(ILHANDLE)
{
}

ILboolean ILAPIENTRY isAtEnd(ILHANDLE handle)
{
    return bytesLeft(*reader(handle)) == 0 ? IL_TRUE : IL_FALSE;
}

// DevIL's own getc reports the end of the file as a read error; this one
// notes it the same way.
ILint ILAPIENTRY getByte(ILHANDLE handle)
{
    Reader &from = *reader(handle);
    if (bytesLeft(from) == 0) {
        noteEmptyRead(from);
        return EOF;
    }
    return static_cast<unsigned char>(from.data[from.position++]);
}

// As fread: whole items counted, the bytes of a partial last one consumed.
// A read that comes up short is left to DevIL: it reports one as a read
// error, except where it was only filling its read-ahead cache.
ILint ILAPIENTRY readItems(void *buffer, ILuint itemSize, ILuint count, ILHANDLE handle)
{
    Reader &from = *reader(handle);
    if (itemSize == 0)
        return 0;
    const unsigned long long wanted = static_cast<unsigned long long>(itemSize) * count;
    const long taken = static_cast<long>(std::min<unsigned long long>(wanted, bytesLeft(from)));
    // Nothing to copy at the end of the bytes, where a decoder may well
    // pass no buffer at all.
    if (taken > 0)
        std::memcpy(buffer, from.data + from.position, static_cast<std::size_t>(taken));
    // What is not there reads as 0xFF: a run-length reader that never checks
    // the count it got (DevIL's Radiance one) then meets long runs and gets to
    // the end of its picture, where zeros (or its zeroed cache) would be runs
    // of nothing, read forever.
    if (buffer && wanted > static_cast<unsigned long long>(taken))
        std::memset(static_cast<char *>(buffer) + taken, 0xff, static_cast<std::size_t>(wanted - taken));
    from.position += taken;
    if (taken == 0 && wanted > 0)
        noteEmptyRead(from);
    reportProgress(from);
    return static_cast<ILint>(static_cast<unsigned long>(taken) / itemSize);
}

// As fseek: a position past the end is allowed, one before the start is not.
// Decoders that read through DevIL's read-ahead cache take bytes past the
// end from it without any error; when they are done, DevIL seeks to the
// point they consumed, which then lies past the end.
ILint ILAPIENTRY seekTo(ILHANDLE handle, ILint offset, ILint origin)
{
    Reader &from = *reader(handle);
    long base = 0;
    switch (origin) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = from.position;
        break;
    case SEEK_END:
        base = from.size;
        break;
    default:
        return -1;
    }
    if (base + offset < 0)
        return -1;
    from.position = base + offset;
    if (from.position > from.size)
        from.ranPastEnd = true;
    return 0;
}

ILint ILAPIENTRY tellPosition(ILHANDLE handle)
{
    return static_cast<ILint>(reader(handle)->position);
}

} // namespace

ReadPastEndWatch::ReadPastEndWatch(const QByteArray &bytes, ReadProgress progress)
    : reader_(std::make_unique<Reader>(
        Reader{bytes.constData(), static_cast<long>(bytes.size()), 0, false, std::move(progress), 0, 0}))
{
    ilSetRead(openNothing, closeNothing, isAtEnd, getByte, readItems, seekTo, tellPosition);
}

ReadPastEndWatch::~ReadPastEndWatch()
{
    ilResetRead();
}

// When the type of a file is guessed from its contents, DevIL reads it once
// for the guessing and once more for decoding: each reading starts afresh.
ILHANDLE ReadPastEndWatch::handle()
{
    reader_->position = 0;
    reader_->ranPastEnd = false;
    reader_->reported = 0;
    reader_->emptyReads = 0;
    forgetDevilErrors();
    return reader_.get();
}

void ReadPastEndWatch::quitWhenReadingRunsAway(int exitCode)
{
    runawayExitCode = exitCode;
}

bool ReadPastEndWatch::ranPastEnd()
{
    return devilReportedShortRead() || reader_->ranPastEnd;
}
