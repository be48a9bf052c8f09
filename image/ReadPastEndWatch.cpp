#include "ReadPastEndWatch.h"

#include <IL/il.h>

#include <sys/stat.h>

#include <cstdio>
#include <new>

namespace {

struct WatchedFile {
    std::FILE *file;
    long size;
};

bool lastFileRanPastEnd = false;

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

WatchedFile *watched(ILHANDLE handle)
{
    return static_cast<WatchedFile *>(handle);
}

// Only a regular file has an end to watch; anything else does not open.
// When the type of a file is guessed from its contents, DevIL opens it once
// for the guessing and once more for decoding: each opening starts afresh.
ILHANDLE ILAPIENTRY openFile(ILconst_string fileName)
{
    std::FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return nullptr;
    struct stat status {};
    WatchedFile *watchedFile = nullptr;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
        watchedFile = new (std::nothrow) WatchedFile{file, static_cast<long>(status.st_size)};
    if (!watchedFile) {
        std::fclose(file);
        return nullptr;
    }
    lastFileRanPastEnd = false;
    forgetDevilErrors();
    return watchedFile;
}

void ILAPIENTRY closeFile(ILHANDLE handle)
{
    std::fclose(watched(handle)->file);
    delete watched(handle);
}

ILboolean ILAPIENTRY isAtEnd(ILHANDLE handle)
{
    return std::ftell(watched(handle)->file) >= watched(handle)->size ? IL_TRUE : IL_FALSE;
}

// DevIL's own getc reports the end of the file as a read error; this one
// notes it the same way.
ILint ILAPIENTRY getByte(ILHANDLE handle)
{
    const int byte = std::fgetc(watched(handle)->file);
    if (byte == EOF)
        lastFileRanPastEnd = true;
    return byte;
}

// A read that comes up short is left to DevIL: it reports one as a read
// error, except where it was only filling its read-ahead cache.
ILint ILAPIENTRY readItems(void *buffer, ILuint itemSize, ILuint count, ILHANDLE handle)
{
    return static_cast<ILint>(std::fread(buffer, itemSize, count, watched(handle)->file));
}

// Decoders that read through DevIL's read-ahead cache take bytes past the
// end from it without any error; when they are done, DevIL seeks to the
// point they consumed, which then lies past the end.
ILint ILAPIENTRY seekTo(ILHANDLE handle, ILint offset, ILint origin)
{
    const int result = std::fseek(watched(handle)->file, offset, origin);
    if (result == 0 && std::ftell(watched(handle)->file) > watched(handle)->size)
        lastFileRanPastEnd = true;
    return result;
}

ILint ILAPIENTRY tellPosition(ILHANDLE handle)
{
    return static_cast<ILint>(std::ftell(watched(handle)->file));
}

} // namespace

ReadPastEndWatch::ReadPastEndWatch()
{
    lastFileRanPastEnd = false;
    ilSetRead(openFile, closeFile, isAtEnd, getByte, readItems, seekTo, tellPosition);
}

ReadPastEndWatch::~ReadPastEndWatch()
{
    ilResetRead();
}

bool ReadPastEndWatch::ranPastEnd()
{
    return devilReportedShortRead() || lastFileRanPastEnd;
}
