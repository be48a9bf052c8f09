/*
 * Sends real pointer and key input by running the xdotool program as a child process. Key presses,
 * menu choices and the pointer move that gives a Wayland window the keyboard all go through
 * xdotool(), which returns once the child has ended. A failed ASSERT leaves just the function it
 * stands in, so callers that must stop as well wrap the call in ASSERT_NO_FATAL_FAILURE.
 */
#include "Xdotool.h"

#include "TestDisplay.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

void xdotool(const QStringList &arguments)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty())
        << "xdotool is needed to drive the pointer and keys (.ci/setup.sh installs it)";
    QProcess process;
    // The test's own DISPLAY is unset on Wayland, so the child is given the X server that holds
    // the compositor's seat.
    if (testOnWayland()) {
        const QString seat = qEnvironmentVariable("CORVANE_WAYLAND_30_X_DISPLAY");
        ASSERT_FALSE(seat.isEmpty()) << "CORVANE_WAYLAND_30_X_DISPLAY names the X server of weston's seat";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", seat);
        process.setProcessEnvironment(environment);
    }
    process.start("xdotool", arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    // Waiting through qWaitFor keeps events flowing, so the window under test handles the input
    // while xdotool still runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void takeKeyboard(QWidget *window)
{
    if (testOnWayland()) {
        // The compositor's window fills its X server from the corner. Not
        // --sync: it waits for a move, and the pointer may be there already.
        ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "200", "200"}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000)) << "the compositor kept the keyboard elsewhere";
        return;
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000)) << "the window did not get the keyboard";
}

void pressKeys(const QStringList &keys)
{
    xdotool(QStringList{"key", "--delay", "20"} + keys);
}

QStringList xdoMoveTo(QPoint global)
{
    // With --sync, a click appended to these arguments waits until the pointer has moved.
    return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())};
}

void chooseFromMenus(QMenuBar *bar, const QList<QAction *> &path)
{
    ASSERT_GE(path.size(), 2);
    QWidget *holder = bar;
    for (QAction *entry : path) {
        // The entry's rectangle is in its holder's coordinates: the bar for path[0], then the menu
        // opened last, which is why the cast to QMenu holds.
        const QRect place =
            holder == bar ? bar->actionGeometry(entry) : static_cast<QMenu *>(holder)->actionGeometry(entry);
        ASSERT_FALSE(place.isEmpty()) << entry->text().toStdString() << " is not in the menu";
        // Asked first: a command may delete its own action when it runs.
        QMenu *opened = entry->menu();
        ASSERT_NO_FATAL_FAILURE(xdotool(xdoMoveTo(holder->mapToGlobal(place.center())) << "click" << "1"));
        if (opened) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return opened->isVisible(); }, 5000))
                << entry->text().toStdString() << " did not open";
            holder = opened;
        }
    }
}
