#include "QuitOnClose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

QuitOnClose::QuitOnClose(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
}

bool QuitOnClose::eventFilter(QObject *watched, QEvent *event)
{
    // Once the close has been taken, not before: a window may still refuse it.
    if (watched == parent() && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, [this] {
            if (!static_cast<QWidget *>(parent())->isVisible())
                QCoreApplication::exit(0);
        });
    return false;
}
