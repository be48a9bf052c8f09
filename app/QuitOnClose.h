#pragma once

#include <QObject>

class QWidget;

// Ends the program once its main window has closed, whatever else runs. The
// toolkit quits on its last window's close only where no other window is
// shown at that moment: a close that came while the open dialog was up left
// the program running with no window at all, for good.
class QuitOnClose : public QObject {
public:
    explicit QuitOnClose(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
