#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

#include <QByteArray>

// The decoders besides DevIL, all reading from the file's bytes in memory.

// BMP and TGA, which this program reads itself: DevIL gets too many of their
// variants wrong (rows upside down, 5-bit channels too dark, masks ignored,
// stale RLE pixels, colour maps misread) for its result to be mended after
// the fact; and GIF files whose first frame is not the logical screen.
ReadResult readInsteadOfDevil(const ByteSpan &file, const QByteArray &encodedName);

// Mends what DevIL got wrong in a file it decoded: the scale of Radiance
// HDR values.
void mendDevilResult(const ByteSpan &file);

// For files DevIL turns down: OpenEXR, then Qt's TIFF and GIF readers.
ReadResult readWhereDevilFailed(const ByteSpan &file);

// Loads every library and plugin these decoders use, so that nothing is
// loaded from disk once decoding has begun.
void loadOtherDecoders();
