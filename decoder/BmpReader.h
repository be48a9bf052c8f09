#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

// Windows and OS/2 bitmaps, decoded here rather than by DevIL, which turns
// OS/2 files upside down, widens 5- and 6-bit channels by a shift, ignores
// unusual bit masks, leaves stale colours in RLE files and refuses V4/V5
// headers, 2-bit palettes and RLE24. Takes every header version, both row
// orders, 1/2/4/8-bit palettes, 16/24/32-bit pixels by their masks, and
// RLE4/RLE8/RLE24. Embedded JPEG or PNG and OS/2 Huffman coding are not its.
ReadResult readBmpIntoImage0(const ByteSpan &file);
