#pragma once

#include "ImageLoader.h"

#include <QString>

#include <functional>

enum class DecodeOutcome {
    Loaded,       // image 0 holds the file's pixels; the upload describes them
    Undecodable,  // the decoder said no: not an image it knows, or damaged
    Crashed,      // the decoder died on the file
    TimedOut,     // the decoder ran past its time limit and was stopped
    Unavailable,  // no decoder could be started, or its result made no sense
    Refused,      // decoded, but the caller said it cannot show such a picture
    Unreadable,   // the file cannot be opened or read (missing, permissions, a folder)
    OutOfMemory,  // the decoder needed more memory than its limit
};

// A decoded picture's size and layout, for the caller to judge before it is taken.
struct ImageShape {
    int width = 0;
    int height = 0;
    unsigned format = 0;
    unsigned type = 0;
};
using ShowableCheck = std::function<bool(const ImageShape &)>;

// Decodes `fileName` in the decoder process at `decoderPath` and, on success
// only, puts the result into DevIL's image 0. Whatever goes wrong in the
// decoder leaves image 0 as it was. `whileWaiting` runs repeatedly while the
// decoder works; `canShow`, if given, can turn down a sound result (one the
// display could not hold, say) so that image 0 keeps describing what is shown.
DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, PixelUpload &upload,
                                    const std::function<void()> &whileWaiting = {},
                                    const ShowableCheck &canShow = {});
