#pragma once

#include "PaneCode.h"
#include "PictureTexel.h"

// Reads what the current context's back buffer holds, as integer codes at
// the framebuffer's own depth: exact for 8 and 10 bits, read in the
// framebuffer's own packing so that no conversion can round a level away.
// Call right after drawing and before anything is drawn over the picture.

// The bits per colour channel of the current context's framebuffer.
int framebufferBits();

// The codes of `rect`, in pane pixels from the top-left corner of the
// viewport. Nothing when `rect` is empty.
PaneCodes readPaneCodes(const PixelRect &rect);
