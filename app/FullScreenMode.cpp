#include "FullScreenMode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

namespace {
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

FullScreenMode::FullScreenMode(QMainWindow *window, QLayout *centralLayout)
    : pWindow(window), pCentralLayout(centralLayout)
{
}

void FullScreenMode::enter()
{
    if (bActive)
        return;
    bActive = true;
    answer = Answer::None;
    // A window not shown yet has no place of its own to come back to.
    bHaveGeometry = pWindow->isVisible();
    bWasMaximized = pWindow->isMaximized();
    savedGeometry = pWindow->geometry();
    savedMargins = pCentralLayout->contentsMargins();
    pWindow->menuBar()->hide();
    pWindow->statusBar()->hide();
    pCentralLayout->setContentsMargins(0, 0, 0, 0);
    pWindow->showFullScreen();
    // With no window manager to act on the request, X leaves the window where
    // it was; a window manager or a compositor places it by the request.
    if (onX11() && pWindow->windowHandle() && pWindow->screen())
        pWindow->windowHandle()->setGeometry(pWindow->screen()->geometry());
}

void FullScreenMode::leave()
{
    if (!bActive)
        return;
    bActive = false;
    const bool bWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Asked to maximize and to leave full screen at once, which the toolkit
    // asks in that order, weston configures the window maximized at a size
    // of 0 x 0 and then ends the connection for the size the window takes:
    // there the window leaves full screen first and is maximized once
    // weston has answered that.
    if (bWasMaximized && !bWayland)
        pWindow->showMaximized();
    else
        pWindow->showNormal();
    pCentralLayout->setContentsMargins(savedMargins);
    pWindow->menuBar()->show();
    pWindow->statusBar()->show();
    if (bWasMaximized) {
        // The window manager or compositor sizes a maximized window itself.
        // Where there is none, the window gets its place back on the window
        // system's side, which leaves it maximized to the toolkit.
        if (bWayland)
            awaitAnswer(Answer::MaximizeAfterState);
        else if (bHaveGeometry && onX11())
            pWindow->windowHandle()->setGeometry(savedGeometry);
        return;
    }
    if (!bHaveGeometry)
        return;
    const bool bResized = pWindow->size() != savedGeometry.size();
    pWindow->setGeometry(savedGeometry);
    // Weston answers the leaving with a size of its own, now and then the
    // window's less its decorations. Its answer is the state it confirms
    // with the size that comes with it, or none; the size reported before
    // that is the toolkit's own echo of the one just set. On X the server's
    // first report is the answer: the size asked for, or a window manager's
    // own, and none comes where the size stays as it was.
    if (bWayland)
        awaitAnswer(Answer::State);
    else if (bResized)
        awaitAnswer(Answer::NextSize);
}

void FullScreenMode::awaitAnswer(Answer awaited)
{
    answer = awaited;
    pWindow->windowHandle()->installEventFilter(this);
}

// Only what the window system reports counts; a resize after its answer,
// the user's or the program's, stays.
bool FullScreenMode::eventFilter(QObject *watched, QEvent *event)
{
    if (answer == Answer::None || bActive || watched != pWindow->windowHandle() || !event->spontaneous())
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        if (pWindow->windowHandle()->windowStates() & Qt::WindowFullScreen)
            return false;
        if (answer == Answer::MaximizeAfterState) {
            endAnswer();
            QTimer::singleShot(0, pWindow, [this] {
                if (!bActive)
                    pWindow->showMaximized();
            });
        } else if (answer == Answer::State) {
            // The size that comes with the state arrives with it, before
            // anything posted now runs.
            answer = Answer::SizeWithState;
            answeredSize = QSize();
            QTimer::singleShot(0, pWindow, [this] {
                if (answer != Answer::SizeWithState)
                    return;
                endAnswer();
                correct(answeredSize);
            });
        }
    } else if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (answer == Answer::SizeWithState) {
            answeredSize = size;
        } else if (answer == Answer::NextSize) {
            endAnswer();
            QTimer::singleShot(0, pWindow, [this, size] { correct(size); });
        }
    }
    return false;
}

void FullScreenMode::endAnswer()
{
    answer = Answer::None;
    pWindow->windowHandle()->removeEventFilter(this);
}

void FullScreenMode::correct(QSize answered)
{
    if (!bActive && answered.isValid() && answered != savedGeometry.size())
        pWindow->resize(savedGeometry.size());
}
