/*
 * Turns a drag into a rectangle of texels: anchor is set while the drag lasts, and each change of
 * rect goes through set, which tells both panes and then the listener.
 */
#include "RegionSelection.h"

#include "zpvGLWidget.h"

#include <algorithm>

void RegionSelection::press(TexelPosition texel)
{
    anchor = texel;
    bMoved = false;
}

void RegionSelection::moveTo(TexelPosition texel)
{
    // Jitter on the pressed texel is no move, but once the drag has left it, coming back selects
    // that single texel.
    if (!anchor || (!bMoved && texel == *anchor))
        return;
    bMoved = true;
    // Both end texels count, whichever way the drag runs: from x 5 to x 2 gives left 2 and width 5
    // - 2 + 1 = 4.
    const int left = std::min(anchor->x, texel.x);
    const int top = std::min(anchor->y, texel.y);
    set(TexelRect{left, top, std::max(anchor->x, texel.x) - left + 1, std::max(anchor->y, texel.y) - top + 1});
}

void RegionSelection::release(std::optional<TexelPosition> texel)
{
    if (!anchor)
        return;
    if (!bMoved && texel == anchor)
        clear();
    anchor.reset();
}

bool RegionSelection::clear()
{
    anchor.reset();
    if (!rect)
        return false;
    set(std::nullopt);
    return true;
}

void RegionSelection::set(std::optional<TexelRect> region)
{
    rect = region;
    std::optional<PixelRect> texels;
    if (rect)
        texels = PixelRect{rect->x, rect->y, rect->width, rect->height};
    pLeft->setRegion(texels);
    pRight->setRegion(texels);
    if (fnChanged)
        fnChanged();
}
