#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>

class QLayout;
class QMainWindow;

// Full screen for the main window: menu bar and status bar hidden, the
// panes' layout without margins so that they split the screen's width, and
// on leaving, the window's size and place as they were.
class FullScreenMode : public QObject {
public:
    FullScreenMode(QMainWindow *window, QLayout *paneLayout);

    bool active() const { return bActive; }
    void enter();
    void leave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *pWindow;
    QLayout *pPaneLayout;
    QRect savedGeometry;
    bool bHaveGeometry = false;
    QMargins savedMargins;
    bool bActive = false;
    // Since leaving, while the window system may still answer with a size
    // of its own.
    QElapsedTimer restoring;
};
