// A Shift+left drag in the real main window, with real X input: the region
// it selects, its outline on the screen in both panes, that no reading sees
// the outline, that it stays on its texels under zoom and pan, that a
// Shift-click and Esc clear it, and View > Statistics... over it.
#include "MainWindowFixture.h"
#include "OpenStatistics.h"
#include "PaneProbe.h"
#include "FirstModal.h"
#include "HalfFloat.h"
#include "PixelReadoutLabel.h"
#include "ReportDlg.h"
#include "TestDisplay.h"
#include "TestPattern.h"
#include "Xdotool.h"


namespace {

class Region : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // Code k in column k: the texel under a pixel can be told by its code.
        window->showPattern(fullRamp());
        window->runCommand(ViewerCommand::ZoomOne);
        window->runCommand(ViewerCommand::ZoomIn);
        ASSERT_NO_FATAL_FAILURE(openStatistics(*window, statistics));
        // The window has the keyboard and the pointer's Shift, not the statistics.
        takeKeyboard(window.get());
    }

    PlacedTexture placed(zpvGLWidget *pane) const
    {
        return viewer()->placedIn(pane->deviceSize().width(), pane->viewMode());
    }

    // Where on the X screen the pixel of `pane` showing `texel` lies.
    QPoint onScreen(zpvGLWidget *pane, TexelPosition texel) const
    {
        const PanePixel p = pixelShowingTexel(placed(pane), texel);
        return nativeWindowOrigin(pane->winId()) + QPoint(p.x, p.y);
    }

    void shiftDrag(TexelPosition from, TexelPosition to)
    {
        xdotool(xdoMoveTo(onScreen(left, from)) << "keydown" << "shift" << "mousedown" << "1"
                                                << xdoMoveTo(onScreen(left, to)) << "mouseup" << "1" << "keyup"
                                                << "shift");
    }

    // The statistics window's first line, which names the region.
    QString regionLine() const { return statistics->report().section('\n', 0, 0); }

    bool reportSays(const QString &firstLine) const
    {
        return QTest::qWaitFor([&] { return regionLine() == firstLine; }, 10000);
    }

    // Whether the X server shows the outline's yellow at the top-left and
    // bottom-right corners of the region's pixels in both panes.
    bool outlinedOnScreen(const PixelRect &texels)
    {
        for (zpvGLWidget *pane : {left, right}) {
            const PixelRect r = texelAreaPixels(placed(pane), texels);
            int width = 0;
            int height = 0;
            const std::vector<Rgba16> shown = grabPaneWindow(pane, width, height);
            for (const QPoint corner : {QPoint(r.x, r.y), QPoint(r.x + r.width - 1, r.y + r.height - 1)}) {
                if (corner.x() < 0 || corner.y() < 0 || corner.x() >= width || corner.y() >= height)
                    return false;
                const Rgba16 p = shown[std::size_t(corner.y()) * std::size_t(width) + std::size_t(corner.x())];
                if (p.r < 60000 || p.g < 60000 || p.b > 2000)
                    return false;
            }
        }
        return true;
    }

    StatisticsWindow *statistics = nullptr;
};

TEST_F(Region, AShiftDragSelectsTexelsOutlinedInBothPanesThatNoReadingSees)
{
    EXPECT_TRUE(reportSays("picture texels 131072")) << regionLine().toStdString();
    const PaneCodes leftBefore = left->readPicture();
    const PaneCodes rightBefore = right->readPicture();

    ASSERT_NO_FATAL_FAILURE(shiftDrag({500, 40}, {510, 60}));
    EXPECT_TRUE(reportSays("region 500 40 11 21 texels 231")) << regionLine().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outlinedOnScreen({500, 40, 11, 21}); }, 10000));
    // A Shift drag selects: it never pans.
    EXPECT_EQ(viewer()->panX(), 0.0f);

    // The levels read the picture as it was, the outline drawn or not.
    EXPECT_EQ(left->readPicture().codes, leftBefore.codes);
    EXPECT_EQ(right->readPicture().codes, rightBefore.codes);
    // So does the readout, on the outline's own corner pixel: texel 500
    // holds code 500, 125 at 8 bits.
    auto *readout = window->findChild<PixelReadoutLabel *>();
    ASSERT_TRUE(readout);
    xdotool(xdoMoveTo(onScreen(right, {500, 40})));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readout->text().startsWith("texel 500 40 "); }, 10000))
        << readout->text().toStdString();
    EXPECT_TRUE(readout->text().contains("right 8-bit 125 125 125")) << readout->text().toStdString();
    // Over the region: red from 500/1023 to 510/1023 in every row, and the
    // left pane's distinct codes, 11 of them at 10 bits.
    const QString report = statistics->report();
    EXPECT_TRUE(report.contains(QString("R min %1 max %2 ")
                                    .arg(double(floatFromHalf(halfFromFloat(500 / 1023.0f))), 0, 'g', 6)
                                    .arg(double(floatFromHalf(halfFromFloat(510 / 1023.0f))), 0, 'g', 6)))
        << report.toStdString();
    // Two pixels a texel: 22 x 42 pixels read in each pane.
    const QString leftCodes = testDisplayDepth() == 30 ? "left pane, 10-bit, 924 picture pixels read\n"
                                                         "red 11 codes, 500 to 510\ngreen 11 codes, 500 to 510\n"
                                                       : "left pane, 8-bit, 924 picture pixels read\n"
                                                         "red 3 codes, 125 to 127\ngreen 3 codes, 125 to 127\n";
    EXPECT_TRUE(report.contains(leftCodes)) << report.toStdString();
    EXPECT_TRUE(report.contains("right pane, 8-bit, 924 picture pixels read\nred 3 codes, 125 to 127\n"))
        << report.toStdString();
}

TEST_F(Region, StaysOnItsTexelsUnderZoomAndPan)
{
    ASSERT_NO_FATAL_FAILURE(shiftDrag({520, 30}, {515, 20}));
    ASSERT_TRUE(reportSays("region 515 20 6 11 texels 66")) << regionLine().toStdString();
    window->runCommand(ViewerCommand::ZoomIn);
    window->runCommand(ViewerCommand::PanRight);
    window->runCommand(ViewerCommand::PanDown);
    EXPECT_TRUE(reportSays("region 515 20 6 11 texels 66")) << regionLine().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outlinedOnScreen({515, 20, 6, 11}); }, 10000));
}

TEST_F(Region, AShiftClickOrEscClearsIt)
{
    ASSERT_NO_FATAL_FAILURE(shiftDrag({500, 40}, {503, 41}));
    ASSERT_TRUE(reportSays("region 500 40 4 2 texels 8")) << regionLine().toStdString();
    xdotool(xdoMoveTo(onScreen(left, {520, 50})) << "keydown" << "shift" << "click" << "1" << "keyup" << "shift");
    EXPECT_TRUE(reportSays("picture texels 131072")) << regionLine().toStdString();
    EXPECT_FALSE(outlinedOnScreen({500, 40, 4, 2}));

    ASSERT_NO_FATAL_FAILURE(shiftDrag({500, 40}, {503, 41}));
    ASSERT_TRUE(reportSays("region 500 40 4 2 texels 8")) << regionLine().toStdString();
    ASSERT_NO_FATAL_FAILURE(pressKeys({"Escape"}));
    EXPECT_TRUE(reportSays("picture texels 131072")) << regionLine().toStdString();
    EXPECT_FALSE(window->isFullScreen());
}

// The file's values stay as they are; the panes' codes follow the display
// controls: a stop brighter doubles the ramp's codes.
TEST_F(Region, TheStatisticsFollowTheDisplayControls)
{
    ASSERT_NO_FATAL_FAILURE(shiftDrag({470, 40}, {480, 60}));
    ASSERT_TRUE(reportSays("region 470 40 11 21 texels 231")) << regionLine().toStdString();
    const QString values = statistics->report().section('\n', 1, 4);
    const QString rightCodes = "right pane, 8-bit, 924 picture pixels read\nred %1 codes, %2 to %3\n";
    EXPECT_TRUE(statistics->report().contains(rightCodes.arg(4).arg(117).arg(120)))
        << statistics->report().toStdString();
    window->findChild<QAction *>("actionExposure_Up")->trigger();
    window->findChild<QAction *>("actionExposure_Up")->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statistics->report().contains(rightCodes.arg(6).arg(234).arg(239)); }, 10000))
        << statistics->report().toStdString();
    EXPECT_EQ(statistics->report().section('\n', 1, 4), values);
}

// View > Compare > Compare Figures... over the region only.
TEST_F(Region, TheComparisonFiguresAreTakenOverTheRegion)
{
    window->findChild<QAction *>("actionUse_As_Reference")->trigger();
    ASSERT_TRUE(viewer()->hasReference());
    ASSERT_NO_FATAL_FAILURE(shiftDrag({500, 40}, {503, 41}));
    ASSERT_TRUE(reportSays("region 500 40 4 2 texels 8")) << regionLine().toStdString();
    QString figures;
    FirstModal<ReportDlg> watch(50, [&](ReportDlg &dialog) {
        figures = dialog.report();
        dialog.reject();
    });
    window->findChild<QAction *>("actionCompare_Figures")->trigger();
    ASSERT_TRUE(watch.seen());
    EXPECT_EQ(figures.section('\n', 1, 1), "region 500 40 4 2") << figures.toStdString();
}

} // namespace
