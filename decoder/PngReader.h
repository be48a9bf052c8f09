#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"
#include "ReadProgress.h"

// PNG files through libspng, straight into DevIL's image 0 in the layout
// DevIL itself would have given them: the file's own channels and depth
// (16 bits as native shorts), palette images as indices with their palette,
// transparency colours made an alpha channel, depths below 8 widened to 8,
// gamma and significant bits left as the file stores the samples.
//
// Anything libspng turns down is NotMine: DevIL then reads the file as it
// always did and gives its own verdict, so that a file is never judged more
// leniently than before. A header over the own readers' size limits is
// Damaged, refused before anything is allocated. The caller has judged that
// the file is to be read as a PNG. `progress` is told how far the reading has got.
ReadResult readPngIntoImage0(const ByteSpan &file, const ReadProgress &progress = {});

// Whether the bytes start with the PNG signature.
bool hasPngSignature(const ByteSpan &file);
