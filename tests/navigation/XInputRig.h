#pragma once

// The navigation rig driven through the X server with xdotool, as a user
// drives it: pointer clicks on menus and their commands, and keys.
#include "NavigationRig.h"

#include <QPoint>
#include <QStringList>

class XInputRig : public NavigationRig {
protected:
    void SetUp() override;

    // Runs xdotool on the test's display while the event loop keeps running,
    // so that the toolkit takes the events as they come.
    void xdotool(const QStringList &arguments);
    // Runs it to the end while the event loop waits, as on a machine too busy
    // to take input: the toolkit then meets all of it at once.
    void xdotoolWhileBusy(const QStringList &arguments);
    // Runs it while the event loop goes on, and returns at once: for input
    // that a modal box's own loop must take.
    void xdotoolWithoutWaiting(const QStringList &arguments);

    static QStringList moveTo(QPoint global);
    static QStringList clickAt(QPoint global);

    // Opens a menu with a click on its title, as a user does.
    void openMenu(const char *menuName);
    // The same, and gives
    // the middle of its command on the screen.
    void openMenu(const char *menuName, const char *actionName, QPoint &command);
    // Chooses a menu command with the pointer: a click on the menu's title,
    // then one on the command.
    void chooseFromMenu(const char *menuName, const char *actionName);
    // The same for a command of a submenu: its title is clicked in between.
    void chooseFromSubmenu(const char *menuName, const char *submenuName, const char *actionName);
    // Clicks while the event loop goes on, and returns at once.
    void clickWithoutWaiting(QPoint global);

private:
    void runXdotool(const QStringList &arguments, bool bEventLoopRuns);
};
