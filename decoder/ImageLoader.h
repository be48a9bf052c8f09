#pragma once

#include "PixelLayout.h"
#include "ReadProgress.h"

#include <QByteArray>
#include <QString>

// Decoding inside the decoder process, into DevIL's image 0. An upload made
// here points into image 0 and holds until the next load.

// Initialises DevIL once and makes every decoder deliver the top row first.
// Leaves image 0 bound: it is the only image the decoder keeps.
void initImageLibrary();

// Decodes a file into DevIL's image 0. true: upload describes image 0.
// false: nothing to show, upload is untouched; image 0 too, unless the file
// failed part way through decoding. Either way image 0 is bound afterwards.
bool loadImageFile(const QString &fileName, PixelUpload &upload);
// The same for a file's bytes already in memory. The name, in the file
// system's encoding, tells the type where its extension is one DevIL knows;
// the bytes tell it otherwise. Nothing is opened.
bool loadImageBytes(const QByteArray &encodedName, const QByteArray &bytes, PixelUpload &upload);

// Every decoder's step, the program's own readers, DevIL and the others,
// into image 0 as they deliver it: unconverted (palette images stay indexed)
// and unclamped.
bool decodeWithEveryDecoder(const QByteArray &encodedName, const QByteArray &bytes,
                            const ReadProgress &progress = {});

// DevIL's step alone: decodes the bytes into the bound image as DevIL
// delivers them, unconverted, with a read past their end counted as failure.
bool decodeImageBytes(const QByteArray &encodedName, const QByteArray &bytes, const ReadProgress &progress = {});

// The upload description of DevIL's current image, as it stands.
PixelUpload currentImageUpload();
