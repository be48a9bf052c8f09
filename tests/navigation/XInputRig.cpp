/*
 * Drives the window with real pointer input by running the xdotool program as a child process.
 * Menu helpers find menus and commands by object name, turn their geometry into screen positions
 * and pass those to the argument builders, whose lists go to one of the runners. A menu must be
 * open before a command in it can be clicked, so each chooser opens it first and sends the last
 * click without waiting.
 */
#include "XInputRig.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>

void XInputRig::SetUp()
{
    NavigationRig::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty())
        << "xdotool is needed to drive the X pointer (.ci/setup.sh installs it)";
}

void XInputRig::xdotool(const QStringList &arguments)
{
    runXdotool(arguments, true);
}

void XInputRig::xdotoolWhileBusy(const QStringList &arguments)
{
    runXdotool(arguments, false);
}

void XInputRig::runXdotool(const QStringList &arguments, bool bEventLoopRuns)
{
    QProcess process;
    process.start("xdotool", arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    // The event loop must turn for the first wait to see the process end; waitForFinished blocks
    // this thread instead, so no window event is handled meanwhile.
    if (bEventLoopRuns)
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    else
        ASSERT_TRUE(process.waitForFinished(10000));
    // The exit code means something only after a normal exit, so this comes first.
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void XInputRig::xdotoolWithoutWaiting(const QStringList &arguments)
{
    // The window owns the process, which therefore outlives this call; a failed start or exit goes
    // unreported here.
    auto *process = new QProcess(window.get());
    process->start("xdotool", arguments);
}

QStringList XInputRig::moveTo(QPoint global)
{
    // With --sync xdotool waits for the pointer to arrive, so a click that follows in the same
    // list lands there.
    return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())};
}

QStringList XInputRig::clickAt(QPoint global)
{
    return moveTo(global) << "click" << "1";
}

void XInputRig::openMenu(const char *menuName)
{
    auto *menu = window->findChild<QMenu *>(menuName);
    ASSERT_TRUE(menu);
    QMenuBar *bar = window->menuBar();
    ASSERT_NO_FATAL_FAILURE(xdotool(clickAt(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center()))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << menuName << " did not open";
}

void XInputRig::openMenu(const char *menuName, const char *actionName, QPoint &command)
{
    auto *menu = window->findChild<QMenu *>(menuName);
    QAction *commandAction = action(actionName);
    ASSERT_TRUE(menu && commandAction);
    ASSERT_NO_FATAL_FAILURE(openMenu(menuName));
    // Taken only once the menu is visible, when its position on the screen is settled.
    command = menu->mapToGlobal(menu->actionGeometry(commandAction).center());
}

void XInputRig::chooseFromMenu(const char *menuName, const char *actionName)
{
    QPoint command;
    ASSERT_NO_FATAL_FAILURE(openMenu(menuName, actionName, command));
    // The click is sent without waiting for it: a command that opens a
    // modal box runs that box's loop inside the click's delivery.
    clickWithoutWaiting(command);
}

void XInputRig::chooseFromSubmenu(const char *menuName, const char *submenuName, const char *actionName)
{
    auto *menu = window->findChild<QMenu *>(menuName);
    auto *submenu = window->findChild<QMenu *>(submenuName);
    QAction *commandAction = action(actionName);
    ASSERT_TRUE(menu && submenu && commandAction);
    ASSERT_NO_FATAL_FAILURE(openMenu(menuName));
    ASSERT_NO_FATAL_FAILURE(xdotool(clickAt(menu->mapToGlobal(menu->actionGeometry(submenu->menuAction()).center()))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->isVisible(); }, 5000)) << submenuName << " did not open";
    clickWithoutWaiting(submenu->mapToGlobal(submenu->actionGeometry(commandAction).center()));
}

void XInputRig::clickWithoutWaiting(QPoint global)
{
    xdotoolWithoutWaiting(clickAt(global));
}
