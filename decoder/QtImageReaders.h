#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

// Qt's own readers for the files DevIL turns down that they read right:
// TIFF (32-bit float samples among them, kept as floats) and GIF.

// Qt loads its image plugins on first use; this loads the ones used here
// now, while the decoder may still open files.
void loadQtImagePlugins();

ReadResult readWithQtIntoImage0(const ByteSpan &file);
