#pragma once

#include "PictureTexel.h"

// A one-pixel outline just inside the pixels that show a rectangle of
// texels, drawn over the picture in the pane's pixel coordinates, after the
// picture has been read back: no reading ever sees it. Edges past the pane
// are left out by the viewport, so a region cut by the pane's edge shows as
// open there.
void drawRegionOutline(const PlacedTexture &texture, const PixelRect &texels);
