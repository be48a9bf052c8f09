/*
 * Converts between pane pixels and picture texels by scaling offsets from the placed rectangle's
 * top-left corner. Going from pixel to texel rounds down from the pixel's centre; rectangles of
 * texels become pixels through firstPixelFrom, which applies the same centre rule to their edges.
 * Where nothing is covered the result is nullopt or an empty PixelRect, and no state is kept
 * between calls.
 */
#include "PictureTexel.h"

#include <algorithm>
#include <cmath>

namespace {

// Pane pixels per texel along each side; the two agree except for rounding.
double pixelsPerTexelX(const PlacedTexture &t)
{
    return (double(t.place.right) - t.place.left) / t.width;
}

double pixelsPerTexelY(const PlacedTexture &t)
{
    return (double(t.place.bottom) - t.place.top) / t.height;
}

bool hasTexels(const PlacedTexture &t)
{
    return t.width > 0 && t.height > 0 && t.place.right > t.place.left && t.place.bottom > t.place.top;
}

// The first pixel whose centre lies at or past `edge`.
int firstPixelFrom(double edge)
{
    // A centre exactly on the edge counts as past it: edge 2.5 gives pixel 2, edge 2.6 gives 3.
    // Used for both the start and the excluded end of a span, this lets adjoining rectangles meet
    // without sharing a pixel.
    return static_cast<int>(std::ceil(edge - 0.5));
}

} // namespace

std::optional<TexelPosition> texelAtPixel(const PlacedTexture &texture, PanePixel pixel)
{
    if (!hasTexels(texture))
        return std::nullopt;
    // With left at 10 and two pixels per texel, pixel 13 gives 3.5 / 2 = 1.75, so texel 1.
    const double x = std::floor((pixel.x + 0.5 - texture.place.left) / pixelsPerTexelX(texture));
    const double y = std::floor((pixel.y + 0.5 - texture.place.top) / pixelsPerTexelY(texture));
    // Tested as doubles, before the casts, so that a far-off pixel cannot overflow an int.
    if (x < 0 || y < 0 || x >= texture.width || y >= texture.height)
        return std::nullopt;
    return TexelPosition{static_cast<int>(x), static_cast<int>(y)};
}

PanePixel pixelShowingTexel(const PlacedTexture &texture, TexelPosition texel)
{
    // There is no hasTexels check here: the caller must pass a width and height above 0.
    const double x = texture.place.left + (texel.x + 0.5) * pixelsPerTexelX(texture);
    const double y = texture.place.top + (texel.y + 0.5) * pixelsPerTexelY(texture);
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

PixelRect picturePixels(const PlacedTexture &texture, int paneWidth, int paneHeight)
{
    if (!hasTexels(texture))
        return {};
    const int left = std::max(0, firstPixelFrom(texture.place.left));
    const int top = std::max(0, firstPixelFrom(texture.place.top));
    const int right = std::min(paneWidth, firstPixelFrom(texture.place.right));
    const int bottom = std::min(paneHeight, firstPixelFrom(texture.place.bottom));
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

PixelRect texelAreaPixels(const PlacedTexture &texture, const PixelRect &texels)
{
    if (!hasTexels(texture) || texels.empty())
        return {};
    const int left = firstPixelFrom(texture.place.left + texels.x * pixelsPerTexelX(texture));
    const int top = firstPixelFrom(texture.place.top + texels.y * pixelsPerTexelY(texture));
    const int right = firstPixelFrom(texture.place.left + (texels.x + texels.width) * pixelsPerTexelX(texture));
    const int bottom = firstPixelFrom(texture.place.top + (texels.y + texels.height) * pixelsPerTexelY(texture));
    // Below zoom 1 a texel may hold no pixel centre, which gives a side of 0.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

PixelRect intersected(const PixelRect &a, const PixelRect &b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

PixelRect texelsShown(const PlacedTexture &texture, const PixelRect &pixels)
{
    if (pixels.empty())
        return {};
    // Both corner pixels must lie on the picture, or the result is empty, so a rectangle reaching
    // past it has to be cut to picturePixels first.
    const std::optional<TexelPosition> first = texelAtPixel(texture, {pixels.x, pixels.y});
    const std::optional<TexelPosition> last =
        texelAtPixel(texture, {pixels.x + pixels.width - 1, pixels.y + pixels.height - 1});
    if (!first || !last)
        return {};
    return {first->x, first->y, last->x - first->x + 1, last->y - first->y + 1};
}
