// Where a pane puts the picture, without GL: whole device pixels, the same
// texel at the same place in panes of any widths, and half views that meet
// at the edge the panes share.
#include "PicturePlacement.h"
#include "ViewMode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PictureView view(float zoom, float panX, float panY, float width, float height)
{
    return {zoom, panX, panY, -width / 2, height / 2, width / 2, -height / 2};
}

bool whole(float value)
{
    return std::floor(value) == value;
}

const struct {
    float zoom, panX, panY, width, height;
} kViews[] = {
    {1.0f, 0.0f, 0.0f, 374, 555},   // odd height
    {1.0f, 0.0f, 0.0f, 375, 554},   // odd width
    {1.0f, 0.5f, -0.5f, 10, 10},    // half-pixel pans, on both sides of the centre
    {1.0f, -0.5f, 0.5f, 11, 11},
    {0.3125f, 7.3f, -2.9f, 512, 512},
    {2.5f, -13.2f, 4.4f, 64, 16},
};

TEST(PicturePlacement, TheTopLeftCornerIsAPixelCornerAndZoomOneKeepsTheSize)
{
    for (const auto &v : kViews)
        for (int mode : {ViewWhole, ViewLeftHalf, ViewRightHalf})
            for (const PaneFrame frame : {PaneFrame{369, 369, 551}, PaneFrame{368, 369, 551}, PaneFrame{738, 736, 1102}}) {
                const PicturePlace p = placePicture(frame, mode, view(v.zoom, v.panX, v.panY, v.width, v.height));
                SCOPED_TRACE(testing::Message() << "zoom " << v.zoom << " pan " << v.panX << "," << v.panY
                                                << " mode " << mode << " pane " << frame.paneWidth);
                EXPECT_TRUE(whole(p.left)) << p.left;
                EXPECT_TRUE(whole(p.top)) << p.top;
                EXPECT_FLOAT_EQ(p.right - p.left, v.zoom * v.width);
                EXPECT_FLOAT_EQ(p.bottom - p.top, v.zoom * v.height);
            }
}

// The dual view places by the shared size alone: a pane one pixel narrower
// shows every texel where its neighbour does.
TEST(PicturePlacement, WholeViewIgnoresThePanesOwnWidth)
{
    for (const auto &v : kViews) {
        const PictureView pv = view(v.zoom, v.panX, v.panY, v.width, v.height);
        const PicturePlace a = placePicture({369, 369, 551}, ViewWhole, pv);
        const PicturePlace b = placePicture({368, 369, 551}, ViewWhole, pv);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
    }
    // The centre of an odd size is the pixel corner before its middle: a
    // 374-texel picture in 369 pixels starts 3 pixels before the edge.
    EXPECT_EQ(placePicture({369, 369, 551}, ViewWhole, view(1, 0, 0, 374, 555)).left, -3.0f);
    EXPECT_EQ(placePicture({369, 369, 551}, ViewWhole, view(1, 0, 0, 374, 555)).top, -2.0f);
}

// The left pane's picture is the right pane's moved by exactly the left
// pane's width, whatever the pan: rounding half up keeps them in step where
// rounding half away from zero would open a one-pixel gap.
TEST(PicturePlacement, HalfViewsMeetAtTheSharedEdge)
{
    for (const auto &v : kViews)
        for (int paneWidth : {100, 369, 738}) {
            const PictureView pv = view(v.zoom, v.panX, v.panY, v.width, v.height);
            const PicturePlace l = placePicture({paneWidth, 371, 551}, ViewLeftHalf, pv);
            const PicturePlace r = placePicture({371, 371, 551}, ViewRightHalf, pv);
            EXPECT_EQ(l.left - r.left, float(paneWidth)) << "zoom " << v.zoom << " pan " << v.panX;
            EXPECT_EQ(l.top, r.top);
        }
    // Unpanned, an even picture's middle is the seam itself.
    EXPECT_EQ(placePicture({100, 160, 40}, ViewLeftHalf, view(2.5f, 0, 0, 64, 16)).right, 180.0f);
    EXPECT_EQ(placePicture({160, 160, 40}, ViewRightHalf, view(2.5f, 0, 0, 64, 16)).left, -80.0f);
}

} // namespace
