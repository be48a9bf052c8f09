/*
 * Turns one row into xdotool scripts that pick a menu command and then drag over a pane, and
 * checks the outcome in the viewer's own state. The viewer's image count tells when the command
 * has taken effect; pan and zoom are read only after that, as the baseline for the drag. The
 * scripts go through the caller's runner, and the waits between them run the event loop so that
 * the input is handled.
 */
#include "MenuThenDrag.h"

#include "zpvViewer.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// From a menu opened by a click nothing is highlighted: the first Down
// reaches the first command.
int downsTo(const QMenu &menu, const QAction &command)
{
    // Separators are skipped because the Down key passes over them. In a menu of A, separator, B,
    // the answer for B is 2; a command that is not in the menu gives 0.
    int downs = 0;
    for (const QAction *each : menu.actions()) {
        if (each->isSeparator())
            continue;
        ++downs;
        if (each == &command)
            return downs;
    }
    return 0;
}

QStringList keysTo(const QMenu &menu, const QAction &command)
{
    QStringList keys{"key"};
    for (int i = downsTo(menu, command); i > 0; --i)
        keys << "Down";
    return keys << "Return";
}

QStringList moveTo(QPoint at)
{
    return {"mousemove", QString::number(at.x()), QString::number(at.y())};
}

bool chooseFromOpenMenu(const MenuThenDrag &row, const MenuThenDragPlaces &places, const zpvViewer &viewer,
                        const XdotoolRunner &xdotool)
{
    // Taken before any input is sent, so a command that finishes quickly still counts as a change.
    const unsigned imagesBefore = viewer.imagesTaken();
    QTest::qWait(500);
    const QStringList choice = row.choice == MenuChoice::Return
        ? keysTo(*places.menu, *places.command)
        : moveTo(places.commandAt) << "sleep" << "0.3" << "click" << "1";
    if (!xdotool(choice) || !QTest::qWaitFor([&] { return viewer.imagesTaken() > imagesBefore; }, 5000))
        return false;
    QTest::qWait(800);
    if (row.pace != DragPace::AfterAClick)
        return true;
    if (!xdotool(moveTo(places.dragFrom) << "click" << "1"))
        return false;
    QTest::qWait(300);
    return true;
}

// Plain moves, as a hand makes them: the toolkit takes them as they come.
bool dragDown(const MenuThenDrag &row, const MenuThenDragPlaces &places, const XdotoolRunner &xdotool)
{
    QStringList script = moveTo(places.dragFrom) << "sleep" << "0.3" << "mousedown" << "1";
    const QString pause = row.pace == DragPace::Slow ? "0.2" : "0";
    // Both offsets are measured from the starting point, not from each other: the pointer goes to
    // 20 and then to 60 pixels below it.
    for (const int down : {kMenuThenDragDistance / 3, kMenuThenDragDistance})
        script << "sleep" << pause << moveTo(places.dragFrom + QPoint(0, down));
    return xdotool(script << "sleep" << pause << "mouseup" << "1");
}

} // namespace

void expectChoiceThenDragToPan(const MenuThenDrag &row, const MenuThenDragPlaces &places, const zpvViewer &viewer,
                               const XdotoolRunner &xdotool)
{
    ASSERT_TRUE(chooseFromOpenMenu(row, places, viewer, xdotool)) << "the command was not chosen";
    const float zoom = viewer.zoom();
    const float panX = viewer.panX();
    const float panY = viewer.panY();
    // Pan is in image units, so screen pixels are divided by the zoom: at zoom 2, dragging down 60
    // pixels lowers panY by 30.
    const float expected = panY - kMenuThenDragDistance / zoom;
    ASSERT_TRUE(dragDown(row, places, xdotool));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer.panY() - expected) < 1e-3f; }, 5000))
        << "the drag panned by " << (panY - viewer.panY()) * zoom << " pixels, not " << kMenuThenDragDistance;
    // Gives late events time to arrive, so a pan that passes through the expected value and moves
    // on is caught.
    QTest::qWait(100);
    EXPECT_NEAR(viewer.panY(), expected, 1e-3);
    EXPECT_EQ(viewer.panX(), panX);
    EXPECT_EQ(viewer.zoom(), zoom);
}
