// Start-up on both kinds of display: a depth-30 server with 10-bit window
// configs and a depth-24 one without.
#include "MainWindowFixture.h"
#include "PaneProbe.h"
#include "TestDisplay.h"

#include <cmath>

namespace {

class Startup : public MainWindowFixture {
protected:
    // Puts the test ramp at one screen pixel per image row. How many rows
    // the panes get at the window's first size depends on how tall the
    // machine's fonts make the bars and the readout: the window grows by
    // what is missing.
    void showTestRampAtZoomOne()
    {
        const int missing = 512 - left->deviceSize().height();
        if (missing > 0) {
            const int grow = int(std::ceil(missing / left->devicePixelRatioF()));
            window->resize(window->width(), window->height() + grow);
            ASSERT_TRUE(QTest::qWaitFor([&] { return left->deviceSize().height() >= 512; }, 5000))
                << "the window did not grow by " << grow;
        }
        ASSERT_TRUE(right->makeCurrent());
        window->viewer()->loadTestImage();
        window->viewer()->zoomBy(1.0f - window->viewer()->zoom());
        ASSERT_FLOAT_EQ(window->viewer()->zoom(), 1.0f);
    }

    int levelsInCentreColumn(zpvGLWidget *pane)
    {
        int width = 0;
        int height = 0;
        const auto pixels = readPane(pane, window->viewer(), width, height);
        auto column = redColumn(pixels, width, height, width / 2);
        // Only the rows that carry the ramp below white; the black around it is one more level.
        std::vector<std::uint16_t> ramp;
        for (auto v : column)
            if (v > 0 && v < 65535)
                ramp.push_back(v);
        return distinctValues(ramp);
    }
};

TEST_F(Startup, AsksForTenBitsAndWarnsOnlyWithoutThem)
{
    const PaneBits leftBits = paneBits(left);
    const PaneBits rightBits = paneBits(right);
    EXPECT_EQ(rightBits.red, 8);
    EXPECT_EQ(rightBits.green, 8);
    EXPECT_EQ(rightBits.blue, 8);
    EXPECT_EQ(right->bitsPerChannel(), 8);
    const glws::DrawableFacts rightFacts = glws::windowSystem().drawableFacts(right->drawable());
    EXPECT_EQ(rightFacts.traits.redBits, 8);

    if (testDisplayDepth() == 30) {
        EXPECT_TRUE(watcher->seen().empty());
        EXPECT_EQ(leftBits.red, 10);
        EXPECT_EQ(leftBits.green, 10);
        EXPECT_EQ(leftBits.blue, 10);
        EXPECT_EQ(leftBits.alpha, 2);
        EXPECT_EQ(left->bitsPerChannel(), 10);
        // A Wayland surface has no visual: the config's sizes are all there is.
        const glws::DrawableFacts leftFacts = glws::windowSystem().drawableFacts(left->drawable());
        EXPECT_EQ(leftFacts.visualDepth, testOnWayland() ? 0 : 30);
        EXPECT_EQ(leftFacts.traits.redBits, 10);
        EXPECT_EQ(leftFacts.traits.alphaBits, 2);
    } else {
        ASSERT_EQ(watcher->seen().size(), 1u);
        const auto &box = watcher->seen().front();
        EXPECT_EQ(box.title, "Corvane");
        EXPECT_EQ(box.text, "Could not get a 10 Bit visual!");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_FALSE(box.parentVisible);  // before the main window opens
        EXPECT_EQ(leftBits.red, 8);
        EXPECT_EQ(left->bitsPerChannel(), 8);
    }
    // The window system follows the toolkit's platform.
    for (zpvGLWidget *pane : {left, right})
        EXPECT_EQ(glws::windowSystem().drawableFacts(pane->drawable()).windowSystem.rfind(
                      testOnWayland() ? "Wayland, EGL 1." : "X11, GLX 1.", 0),
                  0u);
    EXPECT_TRUE(left->hasRenderer());
    EXPECT_TRUE(right->hasRenderer());
    EXPECT_TRUE(glws::WindowSystem::sharesObjectsWith(left->renderingContext, right->renderingContext));
}

TEST_F(Startup, PanesShowTheGreyQuadSideBySide)
{
    EXPECT_NEAR(left->width(), right->width(), 1);  // an odd width leaves one pixel over
    EXPECT_EQ(left->height(), right->height());
    EXPECT_GT(right->x(), left->x() + left->width());
    EXPECT_FALSE(window->viewer()->hasImage());
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        expectGreyQuadOnScreen(pane);
    }
}

// The quad rises by less than five 8-bit steps from top to bottom: a 10-bit
// framebuffer keeps about four times the levels.
// Left until both panes have shown the grey quad, so as not to hold it up,
// then ready before any picture needs it.
TEST_F(Startup, ShaderProgramIsBuiltOnceThePanesAreUp)
{
    QTRY_VERIFY_WITH_TIMEOUT(viewer()->shaderReady(), 5000);
    EXPECT_FALSE(viewer()->hasImage());
}

TEST_F(Startup, TenBitPaneDrawsTheGreyQuadInFourTimesTheLevels)
{
    const auto levelsInQuad = [this](zpvGLWidget *pane) {
        int width = 0;
        int height = 0;
        const auto pixels = readPane(pane, window->viewer(), width, height);
        std::vector<std::uint16_t> quad;
        for (auto v : redColumn(pixels, width, height, width / 2))
            if (v > 0)  // the black around the quad
                quad.push_back(v);
        return distinctValues(quad);
    };
    ASSERT_FALSE(window->viewer()->hasImage());
    const int leftLevels = levelsInQuad(left);
    const int rightLevels = levelsInQuad(right);
    EXPECT_GE(rightLevels, 4);
    EXPECT_LE(rightLevels, 6);
    if (testDisplayDepth() == 30)
        EXPECT_GE(leftLevels, 3 * rightLevels) << "left " << leftLevels << " right " << rightLevels;
    else
        EXPECT_EQ(leftLevels, rightLevels);
    std::printf("levels in the grey quad: left %d, right %d\n", leftLevels, rightLevels);
}

TEST_F(Startup, TenBitPaneShowsTwiceTheLevelsOfTheEightBitPane)
{
    showTestRampAtZoomOne();
    const int leftLevels = levelsInCentreColumn(left);
    const int rightLevels = levelsInCentreColumn(right);
    // Rows below 1.0 run from 0.05 in steps of 1/512: about 486 rows, which
    // pair up at 8 bits (about 243 levels) and stand apart at 10 bits.
    EXPECT_GE(rightLevels, 230);
    EXPECT_LE(rightLevels, 250);
    if (testDisplayDepth() == 30) {
        EXPECT_GE(leftLevels, 2 * rightLevels - 20) << "left " << leftLevels << " right " << rightLevels;
    } else {
        EXPECT_EQ(leftLevels, rightLevels);
    }
    std::printf("levels along the ramp: left %d, right %d\n", leftLevels, rightLevels);
}

// What the X server holds, not only what GL drew: XGetImage keeps all the
// bits of a depth-30 window.
TEST_F(Startup, ScreenHoldsTheLevelsTheFramebufferDrew)
{
    showTestRampAtZoomOne();
    left->render();
    right->render();
    ASSERT_FLOAT_EQ(window->viewer()->zoom(), 1.0f);
    const auto levelsOnScreen = [](zpvGLWidget *pane) {
        int width = 0;
        int height = 0;
        const auto pixels = grabPaneWindow(pane, width, height);
        std::vector<std::uint16_t> ramp;
        for (auto v : redColumn(pixels, width, height, width / 2))
            if (v > 0 && v < 65535)
                ramp.push_back(v);
        return distinctValues(ramp);
    };
    const int leftLevels = levelsOnScreen(left);
    const int rightLevels = levelsOnScreen(right);
    EXPECT_GE(rightLevels, 230);
    EXPECT_LE(rightLevels, 250);
    if (testDisplayDepth() == 30)
        EXPECT_GE(leftLevels, 2 * rightLevels - 20);
    else
        EXPECT_EQ(leftLevels, rightLevels);
}

TEST_F(Startup, ResizingKeepsThePanesEqual)
{
    window->resize(1001, 700);
    QTest::qWait(100);
    EXPECT_NEAR(left->width(), right->width(), 1);
    EXPECT_EQ(left->height(), right->height());
    EXPECT_FLOAT_EQ(window->viewer()->zoom(), window->viewer()->fitZoom());
}

TEST_F(Startup, ClosingTheWindowEndsTheLoopWithZero)
{
    QTimer::singleShot(100, window.get(), [this] { window->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
