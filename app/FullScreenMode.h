#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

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
    // The window system's answer to leaving that is awaited: the state it
    // confirms (with the size that comes with it, if any) or the first size
    // it reports. That size is put right, and only that one; for a window
    // that was maximized, the state is followed by maximizing.
    enum class Answer { None, State, SizeWithState, NextSize, MaximizeAfterState };
    void awaitAnswer(Answer awaited);
    void endAnswer();
    void correct(QSize answered);
    Answer answer = Answer::None;
    QSize answeredSize;
};
