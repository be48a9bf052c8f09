#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

#include <QByteArray>

// Truevision TGA files, decoded here rather than by DevIL, which refuses the
// right-hand origins, widens 5-bit channels by a shift and misreads colour
// maps that start past entry 0 or sit in a true-colour file. Takes colour-
// mapped, true-colour and grey pictures, plain and run-length coded, from all
// four origins. TGA has no signature: the name's extension says which files
// are TGA, as it does for DevIL.
ReadResult readTgaIntoImage0(const ByteSpan &file, const QByteArray &encodedName);
