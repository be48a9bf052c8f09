#include "ClosedWindowPointer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

ClosedWindowPointer::ClosedWindowPointer(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ClosedWindowPointer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    auto *closed = qobject_cast<QWindow *>(watched);
    if (!closed || closed->isVisible())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF global = mouse->globalPosition();
    QWindow *underPointer = QGuiApplication::topLevelAt(global.toPoint());
    if (!underPointer || underPointer == closed)
        return false;
    // The click on the menu and this press make no double click: the press
    // goes on as a plain one, and its double click ends here.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    const QPointF local = underPointer->mapFromGlobal(global);
    QMouseEvent handedOn(event->type(), local, local, global, mouse->button(), mouse->buttons(), mouse->modifiers(),
                         mouse->pointingDevice());
    handedOn.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(underPointer, &handedOn);
    return true;
}
