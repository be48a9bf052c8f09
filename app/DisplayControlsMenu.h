#pragma once

#include "DisplayControlKeys.h"
#include "DisplayControls.h"

#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// The display controls' commands in the View menu, after `after`:
// "Exposure..." to type a value; the keys E and Shift+E for half a stop up
// and down and 0 to reset; the transfer and the channel, each a choice of
// one. Holds the controls as they stand and hands every change on.
class DisplayControlsMenu : public QObject {
public:
    using Apply = std::function<void(const DisplayControls &)>;

    DisplayControlsMenu(QWidget *window, QMenu *viewMenu, QAction *after, Apply apply);

    const DisplayControls &controls() const { return current; }

private:
    QMenu *addSubmenu(QMenu *viewMenu, QAction *before, const char *objectName, const char *title);
    QActionGroup *addChoices(QMenu *menu, DisplayControlKeys choices,
                             const std::function<void(DisplayControls &, int)> &choose);
    void typeExposure();
    void change(const std::function<void(DisplayControls &)> &edit);

    QWidget *pWindow = nullptr;
    Apply applyControls;
    DisplayControls current;
    QActionGroup *pTransfers = nullptr;
    QActionGroup *pChannels = nullptr;
};
