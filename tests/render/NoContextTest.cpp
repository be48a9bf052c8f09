// A renderer set up where no GL context is current, as when a pane's
// context could not be made: it must find GL missing and stay inert rather
// than call into a driver that is not there.
#include "zpvViewer.h"

#include <gtest/gtest.h>

#include <array>

TEST(RendererWithoutContext, FindsNoGlAndStaysInert)
{
    zpvViewer viewer;
    viewer.initGL(64, 48);
    EXPECT_FALSE(viewer.glReady());
    EXPECT_EQ(viewer.maxTextureSize(), 0);

    const unsigned char pixel[3] = {10, 20, 30};
    viewer.resizeGL(64, 48);
    viewer.setImage(1, 1, pixel, GL_RGB, GL_UNSIGNED_BYTE);
    viewer.loadTestImage();
    viewer.draw(0);
    EXPECT_FALSE(viewer.hasImage());
    EXPECT_FALSE(viewer.shaderReady());
    std::array<float, 4> rgba{};
    EXPECT_FALSE(viewer.readTexel({0, 0}, rgba));
}
