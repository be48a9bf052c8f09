#pragma once

#include "PicturePlacement.h"

#include <optional>

// A texel of the picture, counted from its top-left corner as the file
// stores it, and a pixel of a pane, from the pane's top-left corner.
struct TexelPosition {
    int x = 0;
    int y = 0;
    bool operator==(const TexelPosition &other) const { return x == other.x && y == other.y; }
    bool operator!=(const TexelPosition &other) const { return !(*this == other); }
};

struct PanePixel {
    int x = 0;
    int y = 0;
};

// A rectangle of whole pane pixels; empty when either side is 0.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The texture's size and where a pane placed it (placePicture).
struct PlacedTexture {
    PicturePlace place;
    int width = 0;
    int height = 0;
};

// The texel the pane samples at the centre of pixel `pixel`; none where the
// picture does not cover that centre. Rasterising and sampling both look at
// pixel centres, so this is the texel the pixel shows (alone at zoom 1 and
// above, blended with its neighbours by filtering otherwise).
std::optional<TexelPosition> texelAtPixel(const PlacedTexture &texture, PanePixel pixel);

// The pane pixel whose area holds the centre of `texel`: the pixel that shows
// that texel most purely. It may lie outside the pane.
PanePixel pixelShowingTexel(const PlacedTexture &texture, TexelPosition texel);

// The pixels of a `paneWidth` x `paneHeight` pane whose centres the picture covers.
PixelRect picturePixels(const PlacedTexture &texture, int paneWidth, int paneHeight);

// The pixels whose centres lie on the texels of `texels` (a rectangle of
// texels), wherever they are: the rectangle may reach past the pane.
PixelRect texelAreaPixels(const PlacedTexture &texture, const PixelRect &texels);

// `a` cut to `b`; empty where they do not meet.
PixelRect intersected(const PixelRect &a, const PixelRect &b);

// The texels any pixel of that rectangle shows, as a rectangle of texels.
PixelRect texelsShown(const PlacedTexture &texture, const PixelRect &pixels);
