#include "ViewState.h"

#include "PicturePlacement.h"

void ViewState::setQuad(float width, float height)
{
    fQuadLeft = -width / 2.0f;
    fQuadRight = width / 2.0f;
    fQuadBottom = -height / 2.0f;
    fQuadTop = height / 2.0f;
}

void ViewState::setPicture(float width, float height)
{
    setQuad(width, height);
    fitPicture();
}

void ViewState::setViewport(int width, int height)
{
    nViewportWidth = width;
    nViewportHeight = height;
    fZoom = fitZoom();
}

float ViewState::fitZoom() const
{
    const float w = static_cast<float>(nViewportWidth / (2.0 * fQuadRight));
    const float h = static_cast<float>(nViewportHeight / (2.0 * fQuadTop));
    return h < w ? h : w;
}

void ViewState::zoomBy(float fDelta)
{
    fZoom += fDelta;
    const float fit = fitZoom();
    if (fit > fZoom)
        fZoom = fit;
}

void ViewState::panBy(int dx, int dy)
{
    // A pane squeezed to nothing fits at zoom 0; dividing by it would leave
    // the pan at infinity for good.
    if (!(fZoom > 0.0f))
        return;
    fPanX += static_cast<float>(dx) / fZoom;
    fPanY -= static_cast<float>(dy) / fZoom;
}

float ViewState::boundedZoom(float fWanted) const
{
    // Zoom 1 may lie below fit for a small picture; stepping out from there
    // stays there rather than jumping in.
    const float fit = fitZoom();
    const float lowest = fZoom < fit ? fZoom : fit;
    if (!(fWanted > lowest))
        return lowest;
    return fWanted < kMaxZoom ? fWanted : kMaxZoom;
}

void ViewState::setZoom(float fNewZoom)
{
    fZoom = fNewZoom < kMaxZoom ? fNewZoom : kMaxZoom;
}

void ViewState::restoreView(float fSavedZoom, float fSavedPanX, float fSavedPanY)
{
    setZoom(fSavedZoom);
    fPanX = fSavedPanX;
    fPanY = fSavedPanY;
}

void ViewState::fitPicture()
{
    fZoom = fitZoom();
    fPanX = 0.0f;
    fPanY = 0.0f;
}

void ViewState::scaleZoom(float fFactor)
{
    fZoom = boundedZoom(fZoom * fFactor);
}

void ViewState::zoomAt(float fFactor, int paneWidth, int viewMode, double x, double y)
{
    const float fOld = fZoom;
    fZoom = boundedZoom(fZoom * fFactor);
    if (!(fOld > 0.0f) || !(fZoom > 0.0f))
        return;
    // The point at (dx, dy) from the anchor shows picture point
    // dx / zoom - panX (y upward): it stays put when the pan takes up the
    // difference between the old and the new zoom.
    const PaneAnchor anchor = paneAnchor({paneWidth, nViewportWidth, nViewportHeight}, viewMode);
    const double dx = x - anchor.x;
    const double dy = y - anchor.y;
    fPanX = static_cast<float>(fPanX + dx / fZoom - dx / fOld);
    fPanY = static_cast<float>(fPanY - dy / fZoom + dy / fOld);
}

PlacedTexture ViewState::placedIn(int paneWidth, int viewMode, int textureWidth, int textureHeight) const
{
    PlacedTexture placed;
    placed.place = placePicture({paneWidth, nViewportWidth, nViewportHeight}, viewMode,
                                {fZoom, fPanX, fPanY, fQuadLeft, fQuadTop, fQuadRight, fQuadBottom});
    placed.width = textureWidth;
    placed.height = textureHeight;
    return placed;
}
