#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QLayout;
class QMainWindow;

// Full screen for the main window: menu bar and status bar hidden, the
// central layout without margins so that the panes split the screen's width
// (what else it holds, such as the pixel readout, stays), and on leaving,
// the window as it was: maximized again, or at its size and place.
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
    bool bWasMaximized = false;
    QMargins savedMargins;
    bool bActive = false;
    // Where the window system's answer to leaving stands: the size it first
    // reports then is put right, and only that one.
    enum class Answer { None, AfterState, NextSize };
    Answer answer = Answer::None;
};
