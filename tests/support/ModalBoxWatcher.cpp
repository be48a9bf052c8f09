/*
 * Polls the top-level widgets every 20 ms; the timer also fires inside a modal box's own event
 * loop, which is how a blocking box gets closed.
 */
#include "ModalBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>

ModalBoxWatcher::ModalBoxWatcher()
{
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void ModalBoxWatcher::poll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        // Noted before the click, which may end the box's life. Without buttons, the box is
        // rejected instead.
        Seen seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.parentVisible = box->parentWidget() && box->parentWidget()->isVisible();
        seen_.push_back(seen);
        QAbstractButton *button = box->buttons().isEmpty() ? nullptr : box->buttons().first();
        if (button)
            button->click();
        else
            box->reject();
    }
}
