/*
 * Outlines a rectangle of texels by turning it into pane pixels with texelAreaPixels and filling
 * four one-pixel-thick quads along its inner edges.
 */
#include "RegionOutline.h"

#include <epoxy/gl.h>

namespace {

void pixelQuad(int x, int y, int width, int height)
{
    glVertex2f(float(x), float(y));
    glVertex2f(float(x + width), float(y));
    glVertex2f(float(x + width), float(y + height));
    glVertex2f(float(x), float(y + height));
}

} // namespace

void drawRegionOutline(const PlacedTexture &texture, const PixelRect &texels)
{
    const PixelRect r = texelAreaPixels(texture, texels);
    if (r.empty())
        return;
    // With no program bound and texturing off, the quads take the plain glColor4f colour.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    // Yellow, which no grey ramp and no single channel's ramp contains.
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    pixelQuad(r.x, r.y, r.width, 1);
    // The last row inside is y + height - 1; at height 1 it covers the top edge again.
    pixelQuad(r.x, r.y + r.height - 1, r.width, 1);
    pixelQuad(r.x, r.y, 1, r.height);
    pixelQuad(r.x + r.width - 1, r.y, 1, r.height);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}
