#pragma once

#include <QMargins>
#include <QRect>

class QLayout;
class QMainWindow;

// Full screen for the main window: menu bar and status bar hidden, the
// panes' layout without margins so that they split the screen's width, and
// on leaving, the window's size and place as they were.
class FullScreenMode {
public:
    FullScreenMode(QMainWindow *window, QLayout *paneLayout);

    bool active() const { return bActive; }
    void enter();
    void leave();

private:
    QMainWindow *pWindow;
    QLayout *pPaneLayout;
    QRect savedGeometry;
    bool bHaveGeometry = false;
    QMargins savedMargins;
    bool bActive = false;
};
