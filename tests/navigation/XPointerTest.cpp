// The real pointer on the X server, moved by xdotool: the panes' GL windows
// select no pointer events, so X must hand presses, motion and wheel clicks
// over them to the toolkit's window underneath, and on to the main window.
#include "NavigationRig.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

class XPointer : public NavigationRig {
protected:
    void SetUp() override
    {
        NavigationRig::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty())
            << "xdotool is needed to drive the X pointer (.ci/setup.sh installs it)";
    }

    // Runs xdotool on the test's display while the event loop keeps running,
    // so that the toolkit takes the events as they come.
    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    static QStringList moveTo(QPoint global)
    {
        return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())};
    }
};

TEST_F(XPointer, DragOverThePanesPansInWindowPixels)
{
    const float zoom = viewer()->zoom();
    // Pressed over the left pane, released over the right one: X keeps
    // reporting to the window the press went to.
    const QPoint from = left->mapToGlobal(QPoint(left->width() - 60, 150));
    const QPoint to = right->mapToGlobal(QPoint(30, 190));
    QStringList script = moveTo(from);
    script << "mousedown" << "1";
    script << moveTo(to);
    script << "mouseup" << "1";
    xdotool(script);

    const float expectedX = (to.x() - from.x()) / zoom;
    const float expectedY = -(to.y() - from.y()) / zoom;
    ASSERT_GT(expectedX, 0.0f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer()->panX() - expectedX) < 1e-3f; }, 5000));
    QTest::qWait(100);
    EXPECT_NEAR(viewer()->panX(), expectedX, 1e-3);
    EXPECT_NEAR(viewer()->panY(), expectedY, 1e-3);
    EXPECT_EQ(viewer()->zoom(), zoom);

    // The button is up: moving again pans no further.
    xdotool(moveTo(to + QPoint(25, 25)));
    QTest::qWait(100);
    EXPECT_NEAR(viewer()->panX(), expectedX, 1e-3);
}

TEST_F(XPointer, RightButtonDragOverAPaneDoesNotPan)
{
    const QPoint from = right->mapToGlobal(QPoint(100, 100));
    QStringList script = moveTo(from);
    script << "mousedown" << "3";
    script << moveTo(from + QPoint(50, 60));
    script << "mouseup" << "3";
    xdotool(script);
    QTest::qWait(200);
    EXPECT_EQ(viewer()->panX(), 0.0f);
    EXPECT_EQ(viewer()->panY(), 0.0f);
}

// Buttons 4 and 5 are the wheel turned away from and towards the user.
TEST_F(XPointer, WheelOverAPaneZooms)
{
    const float fit = viewer()->zoom();
    QStringList script = moveTo(left->mapToGlobal(QPoint(80, 120)));
    script << "click" << "4" << "click" << "4";
    xdotool(script);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->zoom() >= fit + 2 / 30.0f - 1e-5f; }, 5000));
    QTest::qWait(100);
    EXPECT_NEAR(viewer()->zoom(), fit + 2 / 30.0f, 1e-5);

    xdotool({"click", "5"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->zoom() < fit + 2 / 30.0f - 1e-5f; }, 5000));
    QTest::qWait(100);
    EXPECT_NEAR(viewer()->zoom(), fit + 1 / 30.0f, 1e-5);
}

} // namespace
