#pragma once

#include "ByteSpan.h"
#include "DecodedCanvas.h"

// GIF files whose first frame does not cover exactly the logical screen,
// decoded here rather than by DevIL, which writes such a frame past its
// picture (a frame larger than the screen crashed the decoder) and paints
// what the frame leaves of the screen in palette colour 0. As browsers show
// it, the picture is the logical screen: the frame is cut at its edges, and
// whatever of the screen the frame does not cover, or covers with its
// transparent colour, is transparent. A frame that covers the screen
// exactly, the common case, and a screen of no size are DevIL's.
ReadResult readGifIntoImage0(const ByteSpan &file);
