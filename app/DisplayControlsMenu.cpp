/*
 * Builds the exposure, transfer and channel entries of the View menu and keeps the one
 * DisplayControls value they edit. A triggered entry, or an accepted exposure dialog, passes a
 * small edit to change(), which applies it to that value, brings the check marks in line and hands
 * the whole value to the callback given at construction.
 */
#include "DisplayControlsMenu.h"

#include "KeyActions.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

DisplayControlsMenu::DisplayControlsMenu(QWidget *window, QMenu *viewMenu, QAction *after, Apply apply)
    : QObject(window), pWindow(window), applyControls(std::move(apply))
{
    const QList<QAction *> entries = viewMenu->actions();
    // Each entry goes in before the one that followed `after`, so they land in the order they are
    // made here. With `after` last, value() gives null and the menu appends them.
    QAction *before = entries.value(entries.indexOf(after) + 1);

    auto *typed = new QAction("Exposure...", this);
    typed->setObjectName("actionExposure");
    viewMenu->insertAction(before, typed);
    connect(typed, &QAction::triggered, this, &DisplayControlsMenu::typeExposure);

    QMenu *steps = addSubmenu(viewMenu, before, "menuExposure_Steps", "Exposure Steps");
    connect(addMenuCommand(pWindow, this, steps, kExposureKeys[0]), &QAction::triggered, this,
            [this] { change([](DisplayControls &c) { c.stepExposure(kExposureStep); }); });
    connect(addMenuCommand(pWindow, this, steps, kExposureKeys[1]), &QAction::triggered, this,
            [this] { change([](DisplayControls &c) { c.stepExposure(-kExposureStep); }); });
    connect(addMenuCommand(pWindow, this, steps, kExposureKeys[2]), &QAction::triggered, this,
            [this] { change([](DisplayControls &c) { c.setExposure(0.0f); }); });

    pTransfers = addChoices(addSubmenu(viewMenu, before, "menuTransfer", "Transfer"), kTransferChoices,
                            [](DisplayControls &c, int index) { c.transfer = static_cast<DisplayTransfer>(index); });
    pChannels = addChoices(addSubmenu(viewMenu, before, "menuChannel", "Channel"), kChannelChoices,
                           [](DisplayControls &c, int index) { c.channel = static_cast<DisplayChannel>(index); });
}

QMenu *DisplayControlsMenu::addSubmenu(QMenu *viewMenu, QAction *before, const char *objectName, const char *title)
{
    auto *menu = new QMenu(title, pWindow);
    menu->setObjectName(objectName);
    viewMenu->insertMenu(before, menu);
    return menu;
}

QActionGroup *DisplayControlsMenu::addChoices(QMenu *menu, DisplayControlKeys choices,
                                              const std::function<void(DisplayControls &, int)> &choose)
{
    auto *group = new QActionGroup(this);
    int index = 0;
    for (const DisplayControlKey &choice : choices) {
        QAction *action = addMenuCommand(pWindow, this, menu, choice);
        action->setCheckable(true);
        action->setChecked(index == 0);
        group->addAction(action);
        // setChecked() does not emit triggered, so the checks set in change() do not call back
        // into it. `choose` is copied because the caller's function ends with the constructor's
        // statement; the inner lambda may refer to the copy, as change() runs the edit before it
        // returns.
        connect(action, &QAction::triggered, this,
                [this, choose, index] { change([&choose, index](DisplayControls &c) { choose(c, index); }); });
        ++index;
    }
    return group;
}

void DisplayControlsMenu::typeExposure()
{
    bool ok = false;
    // Cancel leaves `ok` false and the controls untouched.
    const double stops = QInputDialog::getDouble(pWindow, "Exposure", "Exposure in stops:", current.exposureStops,
                                                 kMinExposureStops, kMaxExposureStops, 2, &ok, Qt::WindowFlags(),
                                                 kExposureStep);
    if (ok)
        change([stops](DisplayControls &c) { c.setExposure(static_cast<float>(stops)); });
}

void DisplayControlsMenu::change(const std::function<void(DisplayControls &)> &edit)
{
    edit(current);
    // The groups hold their actions in table order, so the enum's value is the index: a transfer
    // of 2 checks "Gamma 2.2", and the exclusive group unchecks the rest.
    pTransfers->actions().value(static_cast<int>(current.transfer))->setChecked(true);
    pChannels->actions().value(static_cast<int>(current.channel))->setChecked(true);
    applyControls(current);
}
