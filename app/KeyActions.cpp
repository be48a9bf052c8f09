#include "KeyActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>

void addKeyActions(QMainWindow *window, QMenu *fileMenu, QMenu *viewMenu,
                   const std::function<void(ViewerCommand)> &run)
{
    CommandMenu lastMenu = CommandMenu::None;
    for (const KeyBinding &binding : kKeyBindings) {
        auto *action = new QAction(QString::fromLatin1(binding.text), window);
        action->setObjectName(QString::fromLatin1(binding.objectName));
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(binding.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        QMenu *menu = binding.menu == CommandMenu::File ? fileMenu : binding.menu == CommandMenu::View ? viewMenu : nullptr;
        if (menu) {
            // The menu's own entries stay first, the new group after a line.
            if (binding.menu != lastMenu)
                menu->addSeparator();
            menu->addAction(action);
            lastMenu = binding.menu;
        }
        const ViewerCommand command = binding.command;
        QObject::connect(action, &QAction::triggered, window, [run, command] { run(command); });
    }
}
