#pragma once

#include "PictureTexel.h"

// Where the picture lies in the panes: zoom (pane pixels per texel), pan in
// texels with y upward, the picture's size as a quad around its centre, and
// the one viewport size the zoom is fitted to. No GL: both panes, and
// every picture drawn with the shown one, share it.
class ViewState {
public:
    // Past this a texel covers more than a large screen.
    static constexpr float kMaxZoom = 4096.0f;

    // The quad of a picture of this size, the view as it was; and fitted
    // and centred.
    void setQuad(float width, float height);
    void setPicture(float width, float height);
    void setViewport(int width, int height);

    float fitZoom() const;
    void zoomBy(float fDelta);
    void panBy(int dx, int dy);
    void setZoom(float fNewZoom);
    void fitPicture();
    void scaleZoom(float fFactor);
    void restoreView(float fSavedZoom, float fSavedPanX, float fSavedPanY);
    void zoomAt(float fFactor, int paneWidth, int viewMode, double x, double y);

    // Where a pane `paneWidth` pixels wide shows a texture of this size.
    PlacedTexture placedIn(int paneWidth, int viewMode, int textureWidth, int textureHeight) const;

    float zoom() const { return fZoom; }
    float panX() const { return fPanX; }
    float panY() const { return fPanY; }
    float quadRight() const { return fQuadRight; }
    float quadTop() const { return fQuadTop; }
    int viewportWidth() const { return nViewportWidth; }
    int viewportHeight() const { return nViewportHeight; }

private:
    float boundedZoom(float fWanted) const;

    int nViewportWidth = 0;
    int nViewportHeight = 0;
    float fPanX = 0.0f;
    float fPanY = 0.0f;
    float fZoom = 1.0f;
    float fQuadLeft = -20.0f;
    float fQuadRight = 20.0f;
    float fQuadBottom = -40.0f;
    float fQuadTop = 40.0f;
};
