#pragma once

#include <QString>

#include <cstddef>
#include <functional>

// What the renderer's setImage needs: rows follow one another without gaps,
// the top row first.
struct PixelUpload {
    int width = 0;
    int height = 0;
    const void *pixels = nullptr;   // owned by DevIL's image 0; valid until the next load
    unsigned format = 0;            // GL pixel-transfer enumerant (DevIL uses the same numbers)
    unsigned type = 0;
};

// Initialises DevIL once and makes every decoder deliver the top row first.
// Leaves image 0 bound: it is the only image the viewer keeps.
void initImageLibrary();

// Decodes a file into DevIL's image 0. true: upload describes image 0.
// false: nothing to show, upload is untouched; image 0 too, unless the file
// failed part way through decoding. Either way image 0 is bound afterwards.
bool loadImageFile(const QString &fileName, PixelUpload &upload);
// The same for a file's bytes already in memory. The name, in the file
// system's encoding, tells the type where its extension is one DevIL knows;
// the bytes tell it otherwise. Nothing is opened.
bool loadImageBytes(const QByteArray &encodedName, const QByteArray &bytes, PixelUpload &upload);

// Told now and then how far a decoder has read through a file's bytes in
// order, so that the bytes before can be let go of while it decodes.
using ReadProgress = std::function<void(std::size_t)>;

// Every decoder's step, the program's own readers, DevIL and the others,
// into image 0 as they deliver it: unconverted (palette images stay indexed)
// and unclamped.
bool decodeWithEveryDecoder(const QByteArray &encodedName, const QByteArray &bytes,
                            const ReadProgress &progress = {});

// DevIL's step alone: decodes the bytes into the bound image as DevIL
// delivers them, unconverted, with a read past their end counted as failure.
bool decodeImageBytes(const QByteArray &encodedName, const QByteArray &bytes, const ReadProgress &progress = {});

// Whether a name in the file system's encoding can name a file at all: a NUL
// inside would have the decoder open a different, shorter name.
bool isOpenableFileName(const QByteArray &encodedName);

// The upload description of DevIL's current image, as it stands.
PixelUpload currentImageUpload();

// Whether a texture upload can take pixels of this format and component type
// as they are.
bool isUploadable(unsigned format, unsigned type);
