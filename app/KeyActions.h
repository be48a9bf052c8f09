#pragma once

#include "ViewerKeys.h"

#include <functional>

class QMainWindow;
class QMenu;

class QAction;

// One action per key binding, on the window itself so that its keys work
// with the menu bar hidden too, and in the menu it belongs to: the File
// group before `fileBefore`, the View group at the end. Each runs `run`
// with its command.
void addKeyActions(QMainWindow *window, QMenu *fileMenu, QAction *fileBefore, QMenu *viewMenu,
                   const std::function<void(ViewerCommand)> &run);

struct DisplayControlKey;
class QObject;
class QWidget;

// A menu command with keys of its own, owned by `owner`; `window` takes it
// too, so that its keys work whether or not the menu is open.
QAction *addMenuCommand(QWidget *window, QObject *owner, QMenu *menu, const DisplayControlKey &command);
