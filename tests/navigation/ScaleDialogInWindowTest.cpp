// The colour-scale dialog as the main window shows it from "Scale Color ...":
// its sliders reach the renderer and redraw both panes, and the picture
// changes accordingly.
#include "NavigationRig.h"
#include "SwapLog.h"
#include "zpvViewerScaleDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <algorithm>
#include <ostream>
#include <sstream>

namespace {

class ScaleDialogInWindow : public NavigationRig {
protected:
    void SetUp() override
    {
        NavigationRig::SetUp();
        if (HasFatalFailure())
            return;
        dialog = window->findChild<zpvViewerScaleDlg *>();
        ASSERT_TRUE(dialog);
        scaleSlider = dialog->findChild<QSlider *>("ScaleSlider");
        thresholdSlider = dialog->findChild<QSlider *>("ThresholdSlider");
        scaleValue = dialog->findChild<QLabel *>("ScaleValue");
        thresholdValue = dialog->findChild<QLabel *>("ThresholdValue");
        closeButton = dialog->findChild<QPushButton *>("CloseScaleDlgBtn");
        ASSERT_TRUE(scaleSlider && thresholdSlider && scaleValue && thresholdValue && closeButton);
        scaleAction = action("actionScaleImage");
        ASSERT_TRUE(scaleAction);
        ASSERT_EQ(scaleAction->text(), "Scale Color ...");
        rampLeft = screenColumn(left);
        rampRight = screenColumn(right);
        ASSERT_GT(litRun(rampLeft).length(), 100);
        ASSERT_GT(litRun(rampRight).length(), 100);
    }

    struct ScaledRows {
        int unchanged = 0;
        int scaled = 0;
        int firstChanged = -1;
    };

    // Compares what the pane shows now with the ramp as it was first shown
    // (scale 1, threshold 0): every row at or above the threshold multiplied
    // by the scale, up to white, every row below it exactly as it was.
    ScaledRows expectRampScaled(zpvGLWidget *pane, float fScale, float fThreshold)
    {
        const auto &before = pane == left ? rampLeft : rampRight;
        const auto after = screenColumn(pane);
        ScaledRows rows;
        EXPECT_EQ(before.size(), after.size());
        if (before.size() != after.size())
            return rows;
        const LitSpan lit = litRun(before);
        const int level = levelOf(pane);
        const double tolerance = level * (0.5 * fScale + 1.5);
        int wrongRows = 0;
        std::ostringstream firstWrong;
        for (int row = lit.first + 2; row <= lit.last - 2; ++row) {
            const int was = before[row];
            const int is = after[row];
            if (rows.firstChanged < 0 && is != was)
                rows.firstChanged = row;
            // Too close to the threshold, or to white, to know on which side
            // of the threshold the shader saw the texel.
            if (std::abs(was - fThreshold * 65535) <= 2 * level || was >= 65535 - 2 * level)
                continue;
            const bool below = was < fThreshold * 65535;
            const double expected = below ? was : std::min(was * double(fScale), 65535.0);
            const bool asExpected = below ? is == was : std::abs(is - expected) <= tolerance;
            (below ? rows.unchanged : rows.scaled)++;
            if (!asExpected && wrongRows++ == 0)
                firstWrong << "row " << row << " showed " << was << ", now " << is << ", expected "
                           << expected << (below ? " (below the threshold)" : "");
        }
        EXPECT_EQ(wrongRows, 0) << "scale " << fScale << " threshold " << fThreshold << "; first: "
                                << firstWrong.str();
        return rows;
    }

    void showDialog()
    {
        scaleAction->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->move(window->frameGeometry().right() + 20, window->frameGeometry().top());
        QTest::qWait(50);
        ASSERT_FALSE(dialog->frameGeometry().intersects(window->frameGeometry()));
    }

    zpvViewerScaleDlg *dialog = nullptr;
    QSlider *scaleSlider = nullptr;
    QSlider *thresholdSlider = nullptr;
    QLabel *scaleValue = nullptr;
    QLabel *thresholdValue = nullptr;
    QPushButton *closeButton = nullptr;
    QAction *scaleAction = nullptr;
    std::vector<std::uint16_t> rampLeft;
    std::vector<std::uint16_t> rampRight;
};

TEST_F(ScaleDialogInWindow, MenuShowsTheDialogModelessWithoutRedrawing)
{
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), window.get());
    clearSwapLog();

    scaleAction->trigger();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(swapLog().empty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(scaleSlider->value(), 1000);
    EXPECT_EQ(scaleValue->text(), "1.0");
    EXPECT_EQ(thresholdSlider->value(), 0);

    // The window behind it still pans.
    sendMouse(left, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(left, QEvent::MouseMove, {110, 100}, Qt::NoButton, Qt::LeftButton);
    sendMouse(left, QEvent::MouseButtonRelease, {110, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(viewer()->panX(), 10 / viewer()->zoom());
}

TEST_F(ScaleDialogInWindow, MenuWhileVisibleChangesNothing)
{
    showDialog();
    scaleSlider->setValue(1234);
    thresholdSlider->setValue(4321);
    const QRect geometry = dialog->geometry();
    QSignalSpy spy(dialog, SIGNAL(scaleChanged(float,float)));
    clearSwapLog();

    scaleAction->trigger();
    QTest::qWait(50);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry(), geometry);
    EXPECT_EQ(scaleSlider->value(), 1234);
    EXPECT_EQ(thresholdSlider->value(), 4321);
    EXPECT_EQ(scaleValue->text(), "1.23");
    EXPECT_EQ(thresholdValue->text(), "0.43");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(viewer()->scale(), 1.234f);
    EXPECT_EQ(viewer()->threshold(), static_cast<float>(4321 / 10000.0));
}

TEST_F(ScaleDialogInWindow, CloseHidesOnPressAndShowingAgainKeepsEverything)
{
    showDialog();
    scaleSlider->setValue(2500);
    thresholdSlider->setValue(7777);

    QTest::mousePress(closeButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << "hidden as soon as the button goes down";
    QTest::mouseRelease(closeButton, Qt::LeftButton);
    EXPECT_EQ(viewer()->scale(), 2.5f) << "hiding does not undo the values";

    showDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(scaleSlider->value(), 2500);
    EXPECT_EQ(thresholdSlider->value(), 7777);
    EXPECT_EQ(scaleValue->text(), "2.50");
    EXPECT_EQ(thresholdValue->text(), "0.78");
}

enum class Slider { Scale, Threshold };

struct SliderStop {
    int position;
    Qt::Key key;  // the key that brings the slider there
    const char *scaleLabel;
    const char *thresholdLabel;
};

std::ostream &operator<<(std::ostream &out, const SliderStop &stop)
{
    return out << "position " << stop.position;
}

// The position a key starts from so that it ends on the stop.
int startFor(const SliderStop &stop)
{
    switch (stop.key) {
    case Qt::Key_Right: return stop.position - 1;
    case Qt::Key_Left: return stop.position + 1;
    case Qt::Key_PageUp: return stop.position - 10;
    default: return 5000;  // Home and End
    }
}

const SliderStop kStops[] = {
    {0, Qt::Key_Home, "0.00", "0.00"},
    {1, Qt::Key_Right, "0.00", "0.00"},
    {1005, Qt::Key_Right, "1.00", "0.10"},
    {2500, Qt::Key_PageUp, "2.50", "0.25"},
    {9999, Qt::Key_Left, "10.00", "1.00"},
    {10000, Qt::Key_End, "10.00", "1.00"},
};

class SliderStops : public ScaleDialogInWindow,
                    public ::testing::WithParamInterface<std::tuple<Slider, SliderStop>> {
};

// Before the key the panes are blackened behind the dialog's back; right
// after it, with no event handled in between, the screen must show the
// picture of the new pair, drawn once per pane.
TEST_P(SliderStops, KeyReachesRendererAndScreenWithOneRedrawPerPane)
{
    const auto [which, stop] = GetParam();
    const bool isScale = which == Slider::Scale;
    QSlider *moved = isScale ? scaleSlider : thresholdSlider;
    showDialog();
    // The other slider at a value that keeps part of the picture lit at any stop.
    if (isScale)
        thresholdSlider->setValue(3000);
    else
        scaleSlider->setValue(2000);
    moved->setValue(startFor(stop));
    const float otherValue = isScale ? viewer()->threshold() : viewer()->scale();
    viewer()->setScale(0.0f, 0.0f);
    left->render();
    right->render();
    for (zpvGLWidget *pane : {left, right})
        ASSERT_EQ(litRun(screenColumn(pane)).length(), 0) << pane->objectName().toStdString();
    QSignalSpy spy(dialog, SIGNAL(scaleChanged(float,float)));
    clearSwapLog();

    QTest::keyClick(moved, stop.key);

    EXPECT_EQ(swapLog(), bothPanesOnce());
    const float expected = isScale ? static_cast<float>(stop.position / 1000.0f)
                                   : static_cast<float>(stop.position / 10000.0);
    ASSERT_EQ(spy.count(), 1);
    const float emittedScale = spy.at(0).at(0).value<float>();
    const float emittedThreshold = spy.at(0).at(1).value<float>();
    EXPECT_EQ(isScale ? emittedScale : emittedThreshold, expected);
    EXPECT_EQ(isScale ? emittedThreshold : emittedScale, otherValue);
    EXPECT_EQ(viewer()->scale(), emittedScale);
    EXPECT_EQ(viewer()->threshold(), emittedThreshold);
    EXPECT_EQ(moved->value(), stop.position);
    EXPECT_EQ((isScale ? scaleValue : thresholdValue)->text(),
              isScale ? stop.scaleLabel : stop.thresholdLabel);

    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_GT(litRun(screenColumn(pane)).length(), 0) << "still black as before the key";
        expectRampScaled(pane, emittedScale, emittedThreshold);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SliderStops,
                         ::testing::Combine(::testing::Values(Slider::Scale, Slider::Threshold),
                                            ::testing::ValuesIn(kStops)),
                         [](const auto &test) {
                             return std::string(std::get<0>(test.param) == Slider::Scale ? "Scale"
                                                                                          : "Threshold") +
                                    std::to_string(std::get<1>(test.param).position);
                         });

// The whole way a user takes: the ramp, threshold 0.5, scale 2.0. Rows at or
// above 0.5 (the lower part: the ramp is darkest along the top) double, up to
// white; the rows above them stay as they were.
TEST_F(ScaleDialogInWindow, ThresholdAndScaleBrightenTheLowerRowsInBothPanes)
{
    showDialog();
    thresholdSlider->setValue(5000);
    scaleSlider->setValue(2000);
    EXPECT_EQ(thresholdValue->text(), "0.50");
    EXPECT_EQ(scaleValue->text(), "2.00");
    EXPECT_EQ(viewer()->threshold(), 0.5f);
    EXPECT_EQ(viewer()->scale(), 2.0f);

    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        const ScaledRows rows = expectRampScaled(pane, 2.0f, 0.5f);
        EXPECT_GT(rows.unchanged, 50);
        EXPECT_GT(rows.scaled, 50);
        // 0.5 lies (0.5 - 0.05) * 512 image rows below the ramp's top.
        const int top = litRun(pane == left ? rampLeft : rampRight).first;
        EXPECT_NEAR(rows.firstChanged, top + (0.5 - 0.05) * 512 * viewer()->zoom(), 3);
    }
}

} // namespace
