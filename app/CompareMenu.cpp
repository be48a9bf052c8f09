/*
 * Adds the reference commands to the File menu and a Compare submenu to the View menu, and passes
 * each click on to the callbacks in `run`. The handlers do not change the mode kept here: the
 * owner reports the state back through show(), which sets the check mark and the mode the flip
 * command starts from.
 */
#include "CompareMenu.h"

#include "KeyActions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include <utility>

CompareMenu::CompareMenu(QWidget *window, QMenu *fileMenu, QAction *fileBefore, QMenu *viewMenu, Commands commands)
    : QObject(window), pWindow(window), run(std::move(commands))
{
    QAction *open = addMenuCommand(pWindow, this, fileMenu, kCompareCommands[1]);
    // insertAction() moves an action the menu already holds. Inserting all three before the same
    // entry keeps them in the order they are made.
    fileMenu->insertAction(fileBefore, open);
    connect(open, &QAction::triggered, this, [this] { run.openReference(); });
    auto *useShown = new QAction(QStringLiteral("Use Shown Picture as Reference"), this);
    useShown->setObjectName(QStringLiteral("actionUse_As_Reference"));
    fileMenu->insertAction(fileBefore, useShown);
    connect(useShown, &QAction::triggered, this, [this] { run.useShownPicture(); });
    pClear = new QAction(QStringLiteral("Clear Reference"), this);
    pClear->setObjectName(QStringLiteral("actionClear_Reference"));
    fileMenu->insertAction(fileBefore, pClear);
    connect(pClear, &QAction::triggered, this, [this] { run.clearReference(); });

    auto *compare = new QMenu(QStringLiteral("Compare"), window);
    compare->setObjectName(QStringLiteral("menuCompare"));
    viewMenu->addMenu(compare);
    pModes = new QActionGroup(this);
    // Counts along with kCompareChoices, whose order must therefore be that of CompareMode; show()
    // finds the action by the same number.
    int index = 0;
    for (const DisplayControlKey &choice : kCompareChoices) {
        QAction *action = addMenuCommand(pWindow, this, compare, choice);
        action->setCheckable(true);
        pModes->addAction(action);
        const auto mode = static_cast<CompareMode>(index++);
        connect(action, &QAction::triggered, this, [this, mode] { run.choose(mode); });
    }
    compare->addSeparator();
    pFlip = addMenuCommand(pWindow, this, compare, kCompareCommands[0]);
    connect(pFlip, &QAction::triggered, this, [this] {
        // Any mode other than Picture goes to Picture first: from Wipe, two flips end at
        // Reference, not back at Wipe.
        run.choose(eMode == CompareMode::Picture ? CompareMode::Reference : CompareMode::Picture);
    });
    auto *figures = new QAction(QStringLiteral("Compare Figures..."), this);
    figures->setObjectName(QStringLiteral("actionCompare_Figures"));
    compare->addAction(figures);
    connect(figures, &QAction::triggered, this, [this] { run.showFigures(); });
    // Needs the mode actions and pClear to exist, so it comes last.
    show(CompareMode::Picture, false);
}

// Without a reference the mode falls back to Picture, whatever was passed. setChecked() does not
// emit triggered(), so this never calls run.choose() back. Each mode needs its action in the
// group, or value() returns null.
void CompareMenu::show(CompareMode mode, bool bHaveReference)
{
    eMode = bHaveReference ? mode : CompareMode::Picture;
    pModes->actions().value(static_cast<int>(eMode))->setChecked(true);
    pClear->setEnabled(bHaveReference);
}
