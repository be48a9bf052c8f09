// Panning with the left button and zooming with the wheel, driven by pointer
// events delivered to the panes and passed up to the main window.
#include "NavigationRig.h"
#include "SwapLog.h"

#include <ostream>
#include <utility>

namespace {

enum class Target { Left, Right };

struct MouseStep {
    QEvent::Type type;
    Target target;
    QPoint pos;                // in the target pane's coordinates
    Qt::MouseButton button;    // the button that changed; NoButton for a move
    Qt::MouseButtons held;     // the buttons down after the event
};

struct MouseSequence {
    const char *name;
    std::vector<MouseStep> steps;
    // The moves that must pan: each pair names the step whose position the
    // move is measured from and the move step itself.
    std::vector<std::pair<int, int>> pans;
};

std::ostream &operator<<(std::ostream &out, const MouseSequence &row)
{
    return out << row.name;
}

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Release = QEvent::MouseButtonRelease;
constexpr auto DClick = QEvent::MouseButtonDblClick;
constexpr auto Move = QEvent::MouseMove;
constexpr Qt::MouseButton L = Qt::LeftButton;
constexpr Qt::MouseButton R = Qt::RightButton;
constexpr Qt::MouseButton M = Qt::MiddleButton;
constexpr Qt::MouseButton None = Qt::NoButton;

const MouseSequence kSequences[] = {
    {"LeftDragPans",
     {{Press, Target::Left, {100, 100}, L, L}, {Move, Target::Left, {130, 80}, None, L},
      {Release, Target::Left, {130, 80}, L, None}},
     {{0, 1}}},
    {"RightDragChangesNothing",
     {{Press, Target::Left, {100, 100}, R, R}, {Move, Target::Left, {150, 140}, None, R},
      {Release, Target::Left, {150, 140}, R, None}},
     {}},
    {"MiddleDragChangesNothing",
     {{Press, Target::Right, {100, 100}, M, M}, {Move, Target::Right, {60, 170}, None, M},
      {Release, Target::Right, {60, 170}, M, None}},
     {}},
    // The right button's press and release neither end the drag nor move
    // the point the next move is measured from.
    {"OtherButtonDuringLeftDragKeepsIt",
     {{Press, Target::Left, {100, 100}, L, L}, {Press, Target::Left, {110, 100}, R, L | R},
      {Release, Target::Left, {120, 100}, R, L}, {Move, Target::Left, {140, 90}, None, L},
      {Release, Target::Left, {140, 90}, L, None}},
     {{0, 3}}},
    {"DoubleClickStartsADrag",
     {{DClick, Target::Left, {100, 100}, L, L}, {Move, Target::Left, {90, 125}, None, L},
      {Release, Target::Left, {90, 125}, L, None}},
     {{0, 1}}},
    {"ZeroMoveDuringADragStillPans",
     {{Press, Target::Right, {200, 150}, L, L}, {Move, Target::Right, {200, 150}, None, L}},
     {{0, 1}}},
    // A button can be down before the pointer enters: without a press seen
    // by the window there is no drag, whatever the move says is held.
    {"MoveWithoutPressNeverPans",
     {{Move, Target::Left, {150, 150}, None, L}, {Move, Target::Left, {170, 160}, None, L}},
     {}},
    {"ReleaseEndsTheDrag",
     {{Press, Target::Left, {100, 100}, L, L}, {Release, Target::Left, {100, 100}, L, None},
      {Press, Target::Left, {105, 105}, R, R}, {Move, Target::Left, {150, 160}, None, R}},
     {}},
    // A release the window never saw: the next move, with the button up,
    // ends the drag, and the button held again without a press pans nothing.
    {"MoveWithTheButtonUpEndsADragWhoseReleaseWasLost",
     {{Press, Target::Left, {100, 100}, L, L}, {Move, Target::Left, {120, 90}, None, L},
      {Move, Target::Left, {160, 140}, None, None}, {Move, Target::Left, {130, 170}, None, L}},
     {{0, 1}}},
    {"FirstMoveIsMeasuredFromThePress",
     {{Press, Target::Left, {100, 100}, L, L}, {Release, Target::Left, {180, 40}, L, None},
      {Press, Target::Left, {60, 200}, L, L}, {Move, Target::Left, {75, 190}, None, L}},
     {{2, 3}}},
    {"EachMoveIsMeasuredFromThePreviousOne",
     {{Press, Target::Left, {100, 100}, L, L}, {Move, Target::Left, {110, 95}, None, L},
      {Move, Target::Left, {90, 130}, None, L}, {Release, Target::Left, {90, 130}, L, None}},
     {{0, 1}, {1, 2}}},
    // Pressed over the left pane, moved over the right one: in pane
    // coordinates the pointer went left, in the window's it went right.
    {"PositionsAreTheWindowsAcrossPanes",
     {{Press, Target::Left, {300, 200}, L, L}, {Move, Target::Right, {40, 230}, None, L},
      {Release, Target::Right, {40, 230}, L, None}},
     {{0, 1}}},
};

class MouseSequences : public NavigationRig, public ::testing::WithParamInterface<MouseSequence> {
protected:
    zpvGLWidget *paneOf(Target target) const { return target == Target::Left ? left : right; }
    QPoint inWindow(const MouseStep &step) const
    {
        return paneOf(step.target)->mapTo(window.get(), step.pos);
    }
};

TEST_P(MouseSequences, PanOnlyByLeftDragMovesInWindowPixels)
{
    const MouseSequence &row = GetParam();
    const float zoom = viewer()->zoom();
    ASSERT_NE(zoom, 1.0f) << "at zoom 1 a pan in window pixels could not be told from one in image pixels";
    const float panX = viewer()->panX();
    const float panY = viewer()->panY();
    clearSwapLog();

    std::pair<float, float> lastPan{panX, panY};
    std::vector<std::uintptr_t> expectedSwaps;
    std::size_t nextPan = 0;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        const MouseStep &step = row.steps[i];
        sendMouse(paneOf(step.target), step.type, step.pos, step.button, step.held);
        const bool pans = nextPan < row.pans.size() && row.pans[nextPan].second == static_cast<int>(i);
        // A move that does not pan may still draw both panes once, for the
        // reading of a new texel under the pointer; nothing else draws.
        const bool readoutDrawn = !pans && step.type == Move && swapLog().size() > expectedSwaps.size();
        if (pans || readoutDrawn) {
            nextPan += pans ? 1 : 0;
            const auto more = bothPanesOnce();
            expectedSwaps.insert(expectedSwaps.end(), more.begin(), more.end());
        }
        EXPECT_EQ(swapLog(), expectedSwaps) << "after step " << i;
        if (!pans) {
            EXPECT_EQ(std::make_pair(viewer()->panX(), viewer()->panY()), lastPan) << "step " << i << " panned";
        }
        lastPan = {viewer()->panX(), viewer()->panY()};
    }

    float expectedX = panX;
    float expectedY = panY;
    for (const auto &[from, to] : row.pans) {
        const QPoint delta = inWindow(row.steps[to]) - inWindow(row.steps[from]);
        expectedX += delta.x() / zoom;
        expectedY -= delta.y() / zoom;  // window y grows downward, the picture's upward
    }
    EXPECT_NEAR(viewer()->panX(), expectedX, 1e-3);
    EXPECT_NEAR(viewer()->panY(), expectedY, 1e-3);
    EXPECT_EQ(viewer()->zoom(), zoom);
}

INSTANTIATE_TEST_SUITE_P(Table, MouseSequences, ::testing::ValuesIn(kSequences),
                         [](const auto &test) { return std::string(test.param.name); });

// The zoom is changed behind the panes' back; only a redraw can bring the
// change to the screen, so a zero move that leaves the pan alone must still
// redraw both panes.
TEST_F(NavigationRig, ZeroMoveRedrawsBothPanes)
{
    const QPoint at(150, 200);
    sendMouse(left, Press, at, L, L);
    const int leftBefore = litRun(screenColumn(left)).length();
    const int rightBefore = litRun(screenColumn(right)).length();
    viewer()->zoomBy(0.2f);
    ASSERT_EQ(litRun(screenColumn(left)).length(), leftBefore);
    clearSwapLog();

    sendMouse(left, Move, at, None, L);

    EXPECT_EQ(swapLog(), bothPanesOnce());
    const int taller = static_cast<int>(0.2f * 512);
    EXPECT_NEAR(litRun(screenColumn(left)).length(), leftBefore + taller, 2);
    EXPECT_NEAR(litRun(screenColumn(right)).length(), rightBefore + taller, 2);
    EXPECT_FLOAT_EQ(viewer()->panX(), 0.0f);
    EXPECT_FLOAT_EQ(viewer()->panY(), 0.0f);
    sendMouse(left, Release, at, L, None);
}

// The picture follows the pointer on screen: dragged down by 40 window
// pixels, the ramp's top edge is 40 screen pixels lower in both panes.
TEST_F(NavigationRig, DragMovesThePictureWithThePointerInBothPanes)
{
    const LitSpan leftBefore = litRun(screenColumn(left));
    const LitSpan rightBefore = litRun(screenColumn(right));
    ASSERT_GT(leftBefore.first, 0);
    ASSERT_LT(leftBefore.last, left->height() - 41) << "the ramp must be able to move down by 40 rows";

    sendMouse(left, Press, {200, 200}, L, L);
    sendMouse(left, Move, {200, 240}, None, L);
    sendMouse(left, Release, {200, 240}, L, None);

    const LitSpan leftAfter = litRun(screenColumn(left));
    const LitSpan rightAfter = litRun(screenColumn(right));
    EXPECT_NEAR(leftAfter.first, leftBefore.first + 40, 1);
    EXPECT_NEAR(rightAfter.first, rightBefore.first + 40, 1);
    EXPECT_NEAR(leftAfter.length(), leftBefore.length(), 1);
}

struct WheelTurn {
    const char *name;
    Target target;
    int notchesBefore;  // turned away from the user before the measured turn
    QPoint angleDelta;
    int expectedNotches;  // change of the zoom in units of 1/30, unless floored
    bool floored;
};

std::ostream &operator<<(std::ostream &out, const WheelTurn &row)
{
    return out << row.name;
}

const WheelTurn kWheelTurns[] = {
    {"NotchAwayZoomsIn", Target::Left, 0, {0, 120}, 1, false},
    {"NotchTowardsZoomsOut", Target::Right, 3, {0, -120}, -1, false},
    {"TwoNotchesAtOnce", Target::Right, 0, {0, 240}, 2, false},
    {"HorizontalNotchZoomsToo", Target::Left, 0, {120, 0}, 1, false},
    {"NeverBelowFitZoom", Target::Left, 0, {0, -120}, 0, true},
    {"LargeTurnBackStopsAtFitZoom", Target::Right, 2, {0, -1200}, 0, true},
};

class WheelTurns : public NavigationRig, public ::testing::WithParamInterface<WheelTurn> {
};

TEST_P(WheelTurns, ZoomChangesByAThirtiethPerNotchAndRedrawsOnce)
{
    const WheelTurn &row = GetParam();
    zpvGLWidget *pane = row.target == Target::Left ? left : right;
    const float fit = viewer()->fitZoom();
    ASSERT_FLOAT_EQ(viewer()->zoom(), fit);
    for (int i = 0; i < row.notchesBefore; ++i)
        sendWheel(pane, {50, 50}, {0, 120});
    const float start = viewer()->zoom();
    ASSERT_NEAR(start, fit + row.notchesBefore / 30.0f, 1e-5);
    clearSwapLog();

    sendWheel(pane, {120, 300}, row.angleDelta);

    if (row.floored)
        EXPECT_EQ(viewer()->zoom(), fit);
    else
        EXPECT_NEAR(viewer()->zoom(), start + row.expectedNotches / 30.0f, 1e-5);
    EXPECT_EQ(swapLog(), bothPanesOnce());
    EXPECT_EQ(viewer()->panX(), 0.0f);
    EXPECT_EQ(viewer()->panY(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, WheelTurns, ::testing::ValuesIn(kWheelTurns),
                         [](const auto &test) { return std::string(test.param.name); });

// Zooming in makes the ramp taller on screen in both panes.
TEST_F(NavigationRig, WheelZoomShowsInBothPanes)
{
    const int before = litRun(screenColumn(right)).length();
    for (int i = 0; i < 6; ++i)
        sendWheel(left, {100, 100}, {0, 120});
    const float zoom = viewer()->zoom();
    const int expected = std::min(static_cast<int>(512 * zoom), right->height());
    EXPECT_GT(expected, before);
    EXPECT_NEAR(litRun(screenColumn(left)).length(), expected, 2);
    EXPECT_NEAR(litRun(screenColumn(right)).length(), expected, 2);
}

} // namespace
