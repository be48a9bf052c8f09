// The menu commands "Test Image", the view-mode command and "Exit", triggered
// through their actions as the menus do.
#include "MainWindowFixture.h"
#include "NavigationRig.h"
#include "SwapLog.h"
#include "ViewMode.h"
#include "zpvViewerScaleDlg.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class ViewCommands : public MainWindowFixture {
protected:
    QAction *action(const char *objectName) const { return window->findChild<QAction *>(objectName); }
};

TEST_F(ViewCommands, StartsInDualViewOfferingTheContinuousOne)
{
    QAction *viewMode = action("actionView_mode");
    ASSERT_TRUE(viewMode);
    EXPECT_EQ(viewMode->text(), "Continuous View");
    EXPECT_EQ(left->viewMode(), ViewWhole);
    EXPECT_EQ(right->viewMode(), ViewWhole);
}

TEST_F(ViewCommands, ViewModeTogglesBetweenContinuousAndDualKeepingZoomAndPan)
{
    QAction *viewMode = action("actionView_mode");
    ASSERT_TRUE(viewMode);
    viewer()->zoomBy(0.25f);
    viewer()->panBy(12, -7);
    const float zoom = viewer()->zoom();
    const float panX = viewer()->panX();
    const float panY = viewer()->panY();
    const std::vector<std::uintptr_t> oneRedraw{paneSwapId(left), paneSwapId(right)};

    clearSwapLog();
    viewMode->trigger();
    EXPECT_EQ(viewMode->text(), "Dual View");
    EXPECT_EQ(left->viewMode(), ViewLeftHalf);
    EXPECT_EQ(right->viewMode(), ViewRightHalf);
    EXPECT_EQ(swapLog(), oneRedraw);

    clearSwapLog();
    viewMode->trigger();
    EXPECT_EQ(viewMode->text(), "Continuous View");
    EXPECT_EQ(left->viewMode(), ViewWhole);
    EXPECT_EQ(right->viewMode(), ViewWhole);
    EXPECT_EQ(swapLog(), oneRedraw);

    EXPECT_EQ(viewer()->zoom(), zoom);
    EXPECT_EQ(viewer()->panX(), panX);
    EXPECT_EQ(viewer()->panY(), panY);
}

TEST_F(ViewCommands, LoadingAnImageInContinuousViewKeepsIt)
{
    QAction *viewMode = action("actionView_mode");
    ASSERT_TRUE(viewMode);
    viewMode->trigger();
    action("actionTest_Image")->trigger();
    EXPECT_TRUE(viewer()->hasImage());
    EXPECT_EQ(viewMode->text(), "Dual View");
    EXPECT_EQ(left->viewMode(), ViewLeftHalf);
    EXPECT_EQ(right->viewMode(), ViewRightHalf);
}

// A picture that brightens from left to right: the pane pair must show it as
// one, the seam between the panes falling on the picture's middle column.
TEST_F(ViewCommands, ContinuousViewSplitsOnePictureAcrossThePanes)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 64;
    std::vector<float> pixels;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const float v = (column + 0.5f) / kWidth;
            pixels.insert(pixels.end(), {v, v, v, 1.0f});
        }
    ASSERT_TRUE(right->makeCurrent());
    viewer()->setImage(kWidth, kHeight, pixels.data(), GL_RGBA, GL_FLOAT);
    action("actionView_mode")->trigger();

    const auto middleRow = [](zpvGLWidget *pane) {
        int width = 0;
        int height = 0;
        const auto grabbed = grabPaneWindow(pane, width, height);
        std::vector<double> row;
        for (int x = 0; x < width && !grabbed.empty(); ++x)
            row.push_back(grabbed[std::size_t(height / 2) * width + x].r / 65535.0);
        return row;
    };
    const auto leftRow = middleRow(left);
    const auto rightRow = middleRow(right);
    ASSERT_FALSE(leftRow.empty());
    ASSERT_FALSE(rightRow.empty());

    // Screen pixels per picture column, and so the step from one screen
    // column to the next; the seam may add a quantisation level of 8 bits.
    const double step = 1.0 / (kWidth * viewer()->zoom());
    const double seamTolerance = 3 * step + 1.5 / 255;
    EXPECT_NEAR(leftRow.back(), 0.5, seamTolerance) << "the left pane ends on the picture's middle";
    EXPECT_NEAR(rightRow.front(), 0.5, seamTolerance) << "the right pane starts on the picture's middle";
    EXPECT_NEAR(leftRow.back(), rightRow.front(), seamTolerance);
    EXPECT_LE(leftRow.back(), rightRow.front() + 1.0 / 255);

    // Each pane carries one half, brightening towards the right.
    const std::size_t leftQuarter = leftRow.size() * 3 / 4;
    const std::size_t rightQuarter = rightRow.size() / 4;
    EXPECT_NEAR(leftRow[leftQuarter], 0.25, 0.05);
    EXPECT_NEAR(rightRow[rightQuarter], 0.75, 0.05);
    EXPECT_LT(*std::max_element(leftRow.begin(), leftRow.end()), 0.5 + seamTolerance);
    EXPECT_GT(*std::max_element(rightRow.begin(), rightRow.end()), 0.95);

    // Back in the dual view each pane shows the whole picture, dark to bright.
    action("actionView_mode")->trigger();
    const auto dualLeft = middleRow(left);
    EXPECT_GT(*std::max_element(dualLeft.begin(), dualLeft.end()), 0.95);
    EXPECT_NEAR(dualLeft[dualLeft.size() / 2], 0.5, seamTolerance);
}

// Pan and zoom are moved away first, so that the command has something to reset.
TEST_F(ViewCommands, TestImageShowsTheRampInBothPanesFittedAndCentred)
{
    QAction *testImage = action("actionTest_Image");
    ASSERT_TRUE(testImage);
    EXPECT_EQ(testImage->text(), "Test Image");
    EXPECT_FALSE(viewer()->hasImage());
    viewer()->zoomBy(0.5f);
    viewer()->panBy(30, 40);
    clearSwapLog();

    testImage->trigger();

    EXPECT_EQ(swapLog(), (std::vector<std::uintptr_t>{paneSwapId(left), paneSwapId(right)}));
    EXPECT_TRUE(viewer()->hasImage());
    EXPECT_FLOAT_EQ(viewer()->quadRight(), 256.0f);
    EXPECT_FLOAT_EQ(viewer()->quadTop(), 256.0f);
    EXPECT_EQ(viewer()->zoom(), viewer()->fitZoom());
    EXPECT_EQ(viewer()->panX(), 0.0f);
    EXPECT_EQ(viewer()->panY(), 0.0f);

    const int side = static_cast<int>(std::lround(512 * viewer()->zoom()));
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        int width = 0;
        int height = 0;
        const auto pixels = grabPaneWindow(pane, width, height);
        ASSERT_FALSE(pixels.empty());

        // Down the middle: dark at the top, brightening row by row, white at
        // the bottom where the ramp passes 1.0; centred with equal margins.
        const auto column = redColumn(pixels, width, height, width / 2);
        const LitSpan rows = litRun(column);
        EXPECT_NEAR(rows.length(), side, 2);
        EXPECT_NEAR(rows.first, height - 1 - rows.last, 2);
        EXPECT_NEAR(column[rows.first + 2], 0.05 * 65535, 0.015 * 65535);
        EXPECT_EQ(column[rows.last - 2], 65535);
        EXPECT_TRUE(std::is_sorted(column.begin() + rows.first + 2, column.begin() + rows.last - 1));

        // Across the middle: one grey from edge to edge, centred too.
        std::vector<std::uint16_t> row;
        for (int x = 0; x < width; ++x)
            row.push_back(pixels[std::size_t(height / 2) * width + x].r);
        const LitSpan columns = litRun(row);
        EXPECT_NEAR(columns.length(), std::min(side, width), 2);
        EXPECT_NEAR(columns.first, width - 1 - columns.last, 2);
        EXPECT_EQ(row[columns.first + 2], row[columns.last - 2]);
    }
}

// The loop is left running until the command ends it; a guard would end it
// with another code if the command did nothing.
class ExitCommand : public ViewCommands, public ::testing::WithParamInterface<bool> {
};

TEST_P(ExitCommand, EndsTheEventLoopWithZero)
{
    const bool withScaleDialog = GetParam();
    if (withScaleDialog) {
        action("actionScaleImage")->trigger();
        auto *dialog = window->findChild<zpvViewerScaleDlg *>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    QTimer::singleShot(50, action("actionExit"), &QAction::trigger);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(guard.isActive());
}

INSTANTIATE_TEST_SUITE_P(ScaleDialog, ExitCommand, ::testing::Values(false, true),
                         [](const auto &test) { return test.param ? "Open" : "Hidden"; });

} // namespace
