#pragma once

#include "ImageLoader.h"

#include <QString>

#include <functional>

enum class DecodeOutcome {
    Loaded,       // image 0 holds the file's pixels; the upload describes them
    Undecodable,  // the decoder said no: not an image, damaged, unreadable
    Crashed,      // the decoder died on the file
    TimedOut,     // the decoder ran past its time limit and was stopped
    Unavailable,  // no decoder could be started, or its result made no sense
};

// Decodes `fileName` in the decoder process at `decoderPath` and, on success
// only, puts the result into DevIL's image 0. Whatever goes wrong in the
// decoder leaves image 0 as it was. `whileWaiting` runs repeatedly while the
// decoder works.
DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, PixelUpload &upload,
                                    const std::function<void()> &whileWaiting = {});
