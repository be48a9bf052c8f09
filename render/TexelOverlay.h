#pragma once

#include "PictureTexel.h"

// At high zoom, a one-pixel grid between texels and, inside each texel, the
// red, green and blue codes the pane itself holds for it, read from the
// current context's back buffer before anything is drawn over the picture.
// Draws with the fixed-function pipeline into the current context, whose
// projection maps pane pixels from the top-left corner.

// One texel must cover at least this many pane pixels a side to hold its codes.
constexpr float kTexelValuesZoom = 48.0f;

void drawTexelOverlay(const PlacedTexture &texture, int paneWidth, int paneHeight);
