// What the display server holds of a pane, as the depth check reads it: on
// X11 every code the framebuffer drew, at the pane's depth; a Wayland client
// cannot read the compositor's output and says so.
#include "GlWindowSystem.h"
#include "MainWindowFixture.h"
#include "TestDisplay.h"
#include "TestPattern.h"

namespace {

class ShownCodes : public MainWindowFixture {};

TEST_F(ShownCodes, TheServerHoldsWhatEachPaneDrew)
{
    window->showPattern(channelRamps());
    for (zpvGLWidget *pane : {left, right}) {
        const PaneCodes drawn = pane->readPicture();
        ASSERT_GT(drawn.codes.size(), 0u);
        const QSize size = pane->deviceSize();
        const PixelRect rect = picturePixels(viewer()->placedIn(size.width(), pane->viewMode()), size.width(),
                                             size.height());
        PaneCodes shown;
        const bool read = glws::windowSystem().readShownCodes(pane->drawable(), rect.x, rect.y, rect.width,
                                                              rect.height, drawn.bits, shown);
        if (testOnWayland()) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(shown.bits, pane == left && testDisplayDepth() == 30 ? 10 : 8);
        EXPECT_EQ(shown.width, drawn.width);
        EXPECT_EQ(shown.height, drawn.height);
        EXPECT_TRUE(shown.codes == drawn.codes) << "the server holds other codes than the pane drew";
    }
}

} // namespace
