#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>

class QLayout;
class QMainWindow;

// Full screen for the main window: menu bar and status bar hidden, the
// central layout without margins so that the panes split the screen's width
// (what else it holds, such as the pixel readout, stays), and on leaving,
// the window's size and place as they were.
class FullScreenMode : public QObject {
public:
    FullScreenMode(QMainWindow *window, QLayout *centralLayout);

    bool active() const { return bActive; }
    void enter();
    void leave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *pWindow;
    QLayout *pCentralLayout;
    QRect savedGeometry;
    bool bHaveGeometry = false;
    QMargins savedMargins;
    bool bActive = false;
    // Since leaving, while the window system may still answer with a size
    // of its own.
    QElapsedTimer restoring;
};
