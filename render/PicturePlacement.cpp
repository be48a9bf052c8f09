#include "PicturePlacement.h"

#include "ViewMode.h"

#include <cmath>

namespace {

// Half up everywhere, unlike std::round: a picture moved by whole pixels then
// lands whole pixels further whichever side of the anchor it lies on, which
// keeps panes that place it from different anchors in step.
double snapped(double x)
{
    return std::floor(x + 0.5);
}

// The centre of a size is a pixel corner: with an odd size it lies half a
// pixel before the middle instead of in the middle of a pixel, where every
// texel edge, and so every pixel, would fall between two texels.
double centreOf(int size)
{
    return static_cast<double>(size / 2);
}

} // namespace

PaneAnchor paneAnchor(const PaneFrame &frame, int viewMode)
{
    PaneAnchor anchor{centreOf(frame.sharedWidth), centreOf(frame.sharedHeight)};
    if (viewMode == ViewLeftHalf)
        anchor.x = frame.paneWidth;
    else if (viewMode == ViewRightHalf)
        anchor.x = 0.0;
    return anchor;
}

PicturePlace placePicture(const PaneFrame &frame, int viewMode, const PictureView &view)
{
    const PaneAnchor anchor = paneAnchor(frame, viewMode);
    const double anchorX = anchor.x;
    const double anchorY = anchor.y;

    const double zoom = view.zoom;
    const double left = snapped(anchorX + zoom * (double(view.panX) + view.quadLeft));
    const double top = snapped(anchorY - zoom * (double(view.panY) + view.quadTop));
    PicturePlace place;
    place.left = static_cast<float>(left);
    place.top = static_cast<float>(top);
    place.right = static_cast<float>(left + zoom * (double(view.quadRight) - view.quadLeft));
    place.bottom = static_cast<float>(top + zoom * (double(view.quadTop) - view.quadBottom));
    return place;
}
