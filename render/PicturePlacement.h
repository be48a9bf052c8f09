#pragma once

// Where a pane shows the picture: the rectangle the picture's quad covers, in
// the pane's own pixels from its top-left corner, y downward.
struct PicturePlace {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// The shared view of the picture: zoom (pane pixels per image pixel), pan in
// image pixels with y upward, and the quad's edges in image pixels around the
// picture's centre.
struct PictureView {
    float zoom = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    float quadLeft = 0.0f;
    float quadTop = 0.0f;
    float quadRight = 0.0f;
    float quadBottom = 0.0f;
};

// The sizes a pane is placed by: its own width, and the one viewport size the
// zoom was fitted to, which every pane shares.
struct PaneFrame {
    int paneWidth = 0;
    int sharedWidth = 0;
    int sharedHeight = 0;
};

// The point of a pane that the pan is measured from: the picture's centre
// lies there when the pan is 0, and zooming leaves the picture point there
// where it is. In the pane's own pixels from its top-left corner, y downward.
struct PaneAnchor {
    double x = 0.0;
    double y = 0.0;
};
PaneAnchor paneAnchor(const PaneFrame &frame, int viewMode);

// Places the picture for a view mode (ViewMode.h). The picture's top-left
// corner always lands on a pixel corner, so at zoom 1 every pane pixel shows
// exactly one texel; in the whole view every pane centres on the shared size,
// so panes of different widths show the same texel at the same place; the
// half views put the picture's centre on the edge the two panes share.
PicturePlace placePicture(const PaneFrame &frame, int viewMode, const PictureView &view);
