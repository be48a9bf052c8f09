#pragma once

#include "ViewerKeys.h"

#include <functional>

class QMainWindow;
class QMenu;

// One action per key binding, on the window itself so that its keys work
// with the menu bar hidden too, and in the menu it belongs to. Each runs
// `run` with its command.
void addKeyActions(QMainWindow *window, QMenu *fileMenu, QMenu *viewMenu,
                   const std::function<void(ViewerCommand)> &run);
