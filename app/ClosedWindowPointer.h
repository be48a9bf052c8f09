#pragma once

#include <QObject>

// Hands pointer events that reach a closed window on to the window under the
// pointer. A menu closes when its command is clicked, but the X server goes
// on sending the pointer to the menu's window until the toolkit's release of
// the menu's pointer grab reaches it: a press that follows the click at once
// lands there. The toolkit then gives that press, and every move and the
// release after it, to the hidden menu, and the drag the user began over a
// pane never starts.
class ClosedWindowPointer : public QObject {
public:
    explicit ClosedWindowPointer(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
