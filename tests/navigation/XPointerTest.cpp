// The real pointer on the X server, moved by xdotool: the panes' GL windows
// select no pointer events, so X must hand presses, motion and wheel clicks
// over them to the toolkit's window underneath, and on to the main window.
#include "XInputRig.h"

#include "AboutBox.h"
#include "FirstModal.h"
#include "MenuThenDrag.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>

namespace {

class XPointer : public XInputRig {
protected:
    // One press over the left pane, one move of 60 pixels down, one release:
    // it must pan both panes by 60 window pixels.
    void expectOneDragToPan()
    {
        const float zoom = viewer()->zoom();
        const float panY = viewer()->panY();
        const QPoint from = left->mapToGlobal(QPoint(left->width() / 2, 100));
        QStringList script = moveTo(from);
        script << "mousedown" << "1";
        script << moveTo(from + QPoint(0, 60));
        script << "mouseup" << "1";
        ASSERT_NO_FATAL_FAILURE(xdotool(script));
        const float expected = panY - 60 / zoom;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer()->panY() - expected) < 1e-3f; }, 5000))
            << "the drag panned by " << (panY - viewer()->panY()) * zoom << " pixels, not 60";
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
    // The press opens the panes' context menu, in a loop of its own.
    script << "key" << "Escape";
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

// After a menu command chosen with the pointer, the first drag pans like
// every other.
TEST_F(XPointer, FirstDragAfterAMenuChoicePans)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("menuView", "actionTest_Image"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QMenu *>("menuView")->isVisible(); }, 5000));
    QTest::qWait(100);
    expectOneDragToPan();
    expectOneDragToPan();
}

// A drag begun where the command was, straight after its click: the menu has
// closed, but until the toolkit's release of the menu's pointer grab reaches
// the X server, the server still sends the press and the moves to the menu's
// window. The whole drag comes before the toolkit has even handled the click,
// as it can for a quick hand on a busy machine: the event loop is held while
// xdotool runs, and for a moment after, so that the toolkit has read all of it
// when it takes the click. Were the click taken between two moves, the events
// the server went on reporting to the menu's window would never reach the
// viewer (the toolkit drops what it reads for a menu it has closed), and the
// test would pass or fail with the scheduler.
TEST_F(XPointer, DragBegunAsTheMenuClosesPans)
{
    QPoint command;
    ASSERT_NO_FATAL_FAILURE(openMenu("menuView", "actionTest_Image", command));
    ASSERT_TRUE(left->rect().contains(left->mapFromGlobal(command))) << "the command does not lie over the left pane";
    const unsigned imagesBefore = viewer()->imagesTaken();
    QStringList script = moveTo(command);
    script << "click" << "--delay" << "0" << "1" << "mousedown" << "1";
    for (int step = 1; step <= 3; ++step)
        script << "mousemove" << QString::number(command.x()) << QString::number(command.y() + 20 * step);
    script << "mouseup" << "1" << "sleep" << "0.5";
    ASSERT_NO_FATAL_FAILURE(xdotoolWhileBusy(script));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > imagesBefore; }, 5000))
        << "the command did not run";
    const float expected = -60 / viewer()->zoom();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer()->panY() - expected) < 1e-3f; }, 5000))
        << "the drag panned by " << 0.0f - viewer()->panY() * viewer()->zoom() << " pixels, not 60";
    EXPECT_EQ(viewer()->panX(), 0.0f);
}

class XPointerAfterAMenu : public XPointer, public ::testing::WithParamInterface<MenuThenDrag> {};

TEST_P(XPointerAfterAMenu, DragPansByThePointersDistance)
{
    MenuThenDragPlaces places;
    places.menu = window->findChild<QMenu *>("menuView");
    places.command = action("actionTest_Image");
    ASSERT_NO_FATAL_FAILURE(openMenu("menuView", "actionTest_Image", places.commandAt));
    places.dragFrom = left->mapToGlobal(QPoint(left->width() / 2, left->height() / 2));
    expectChoiceThenDragToPan(GetParam(), places, *viewer(), [this](const QStringList &arguments) {
        xdotool(arguments);
        return !HasFatalFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(, XPointerAfterAMenu, ::testing::ValuesIn(kMenuThenDragRows),
                         [](const ::testing::TestParamInfo<MenuThenDrag> &row) { return row.param.name; });

TEST_F(XPointer, FirstDragAfterTheAboutBoxPans)
{
    // The box is closed with the pointer too, from inside its own loop.
    const FirstModal<AboutBox> closer(50, [&](AboutBox &box) {
        QPushButton *ok = box.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        clickWithoutWaiting(ok->mapToGlobal(ok->rect().center()));
    });
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("menuHelp", "actionAbout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.seen() && !QApplication::activeModalWidget(); }, 10000))
        << "the About box did not come up and go";
    QTest::qWait(100);
    expectOneDragToPan();
}

TEST_F(XPointer, FirstDragAfterTheScaleDialogIsClosedPans)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("menuView", "actionScaleImage"));
    auto *close = window->findChild<QPushButton *>("CloseScaleDlgBtn");
    ASSERT_TRUE(close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 5000));
    QTest::qWait(100);
    // Its button closes the dialog as soon as it goes down, before it comes up.
    ASSERT_NO_FATAL_FAILURE(xdotool(clickAt(close->mapToGlobal(close->rect().center()))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !close->isVisible(); }, 5000));
    QTest::qWait(100);
    expectOneDragToPan();
}

} // namespace
