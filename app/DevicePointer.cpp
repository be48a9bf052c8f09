#include "DevicePointer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

DevicePointer::DevicePointer(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool DevicePointer::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        windowEventPosition = static_cast<QMouseEvent *>(event)->globalPosition();
        bHaveWindowEvent = true;
        break;
    default:
        break;
    }
    return false;
}

QPoint DevicePointer::position(const QWidget *widget, const QMouseEvent *event) const
{
    // A widget event made by a program has no window event before it: then
    // the rounded position is all there is, and it lies a pixel or more from
    // the last window event's.
    QPointF global = event->globalPosition();
    const QPointF offset = windowEventPosition - global;
    if (bHaveWindowEvent && qAbs(offset.x()) < 1.0 && qAbs(offset.y()) < 1.0)
        global = windowEventPosition;
    // The toolkit made the position by dividing whole device pixels by the
    // scale; rounding the product gives them back.
    return (global * widget->devicePixelRatioF()).toPoint();
}
