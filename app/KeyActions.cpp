/*
 * Turns command tables into menu actions. One function walks all key bindings and routes every
 * trigger through a single callback; the other builds one action from one table entry and leaves
 * connecting it to the caller, who gets it back.
 */
#include "KeyActions.h"

#include "DisplayControlKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>

void addKeyActions(QMainWindow *window, QMenu *fileMenu, QAction *fileBefore, QMenu *viewMenu,
                   const std::function<void(ViewerCommand)> &run)
{
    // Each group behind a line of its own.
    fileMenu->insertSeparator(fileBefore);
    viewMenu->addSeparator();
    for (const KeyBinding &binding : kKeyBindings) {
        auto *action = new QAction(QString::fromLatin1(binding.text), window);
        action->setObjectName(QString::fromLatin1(binding.objectName));
        // One string can list several shortcuts for the same command.
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(binding.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        // A binding of neither menu still works by its keys through this.
        window->addAction(action);
        // Inserting each before the same action keeps the File group in table order.
        if (binding.menu == CommandMenu::File)
            fileMenu->insertAction(fileBefore, action);
        else if (binding.menu == CommandMenu::View)
            viewMenu->addAction(action);
        // The lambda outlives the loop and this call, so it holds copies of the command and of the
        // callback.
        const ViewerCommand command = binding.command;
        QObject::connect(action, &QAction::triggered, window, [run, command] { run(command); });
    }
    fileMenu->insertSeparator(fileBefore);
}

QAction *addMenuCommand(QWidget *window, QObject *owner, QMenu *menu, const DisplayControlKey &command)
{
    auto *action = new QAction(QString::fromLatin1(command.text), owner);
    action->setObjectName(QString::fromLatin1(command.objectName));
    // Portable text reads the key names the same under any interface language.
    action->setShortcut(QKeySequence(QString::fromLatin1(command.keys), QKeySequence::PortableText));
    menu->addAction(action);
    window->addAction(action);
    return action;
}
