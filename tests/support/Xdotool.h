#pragma once

// Real input from xdotool, while the event loop keeps running so that the
// toolkit takes the events as they come. On Wayland it drives the seat of
// the compositor that runs inside an X server of its own.
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

// Runs xdotool with `arguments`; fails the test if it does not end well.
void xdotool(const QStringList &arguments);

// Gives `window` the keyboard: on X, as the active window; on Wayland the
// compositor gives it to the surface mapped last, and the seat's keys reach
// the compositor with its pointer over its own window.
void takeKeyboard(QWidget *window);

// A key or chord as xdotool names it ("ctrl+0", "Page_Down").
void pressKeys(const QStringList &keys);

QStringList xdoMoveTo(QPoint global);

class QAction;
class QMenuBar;

// Chooses a menu command as a user does: a click on the menu's title in the
// bar, then on each entry of `path` in the menu the one before opened, the
// last one the command. X only: it needs the menus' places on the screen.
void chooseFromMenus(QMenuBar *bar, const QList<QAction *> &path);
