#pragma once

#include <QByteArray>

#include <IL/il.h>

#include "ReadProgress.h"

#include <memory>

// While one of these lives, DevIL reads a file's bytes from memory through a
// handle that notices a decoder going past their end. Several of DevIL's
// decoders (TGA, HDR, SGI, PCX and BMP among them) fill the missing part
// with zeros or with whatever memory held and still report success, so
// without this a file cut short would load as a damaged picture.
//
// DevIL's own memory reader cannot serve here: it refuses a seek past the
// end without reporting it, and the decoder then reads on from where it
// stood. This handle goes through DevIL's file-handle interface instead, so
// that every decoder reads as it would from a file, read-ahead cache
// included. Nothing is opened by name: DevIL is never given one.
class ReadPastEndWatch
{
public:
    struct Reader;

    // `progress`, if given, hears how far the decoder has read; one that
    // seeks back may still read the bytes before again.
    explicit ReadPastEndWatch(const QByteArray &bytes, ReadProgress progress = {});
    ~ReadPastEndWatch();
    ReadPastEndWatch(const ReadPastEndWatch &) = delete;
    ReadPastEndWatch &operator=(const ReadPastEndWatch &) = delete;

    // For DevIL's functions that take a file handle. Each call starts a new
    // reading at the first byte, with nothing run past yet.
    ILHANDLE handle();

    // Whether the last reading ran past the end of the bytes. Clears DevIL's
    // error stack.
    bool ranPastEnd();

    // For the decoder process: quits with `exitCode` once a decoder keeps
    // asking for bytes past the end long after any reader that looks at what
    // it got would have stopped. Some of DevIL's run-length readers (the
    // Radiance one among them) never do, and on a damaged file would spin
    // until the time limit stopped them; the file is damaged either way.
    static void quitWhenReadingRunsAway(int exitCode);

private:
    std::unique_ptr<Reader> reader_;
};
