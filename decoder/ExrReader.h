#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

// OpenEXR files: half and float channels, scan lines and tiles, RGB(A) and
// luminance, read from memory. The picture is the display window; pixels of
// it outside the data window are black and transparent, data outside it is
// cut away. Arrives as RGBA floats clamped to the half-float range.
ReadResult readExrIntoImage0(const ByteSpan &file);
