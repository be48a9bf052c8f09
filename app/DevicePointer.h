#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QMouseEvent;
class QWidget;

// Pointer positions in device pixels of the screen, exact at any scale.
// The toolkit (6.4) rounds the position of a mouse event to whole
// device-independent pixels before a widget sees it, which at a scale of 2
// loses every odd device pixel; the event its window received first still
// holds the exact position. This filter watches the application's windows
// and keeps the last such position for the widget event that follows.
class DevicePointer : public QObject {
public:
    explicit DevicePointer(QObject *parent = nullptr);

    // Where `event`, delivered to `widget`, happened on the screen.
    QPoint position(const QWidget *widget, const QMouseEvent *event) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF windowEventPosition;
    bool bHaveWindowEvent = false;
};
