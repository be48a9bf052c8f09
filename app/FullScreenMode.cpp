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
    if (bWasMaximized)
        pWindow->showMaximized();
    else
        pWindow->showNormal();
    pCentralLayout->setContentsMargins(savedMargins);
    pWindow->menuBar()->show();
    pWindow->statusBar()->show();
    if (!bHaveGeometry)
        return;
    if (bWasMaximized) {
        // The window manager or compositor sizes a maximized window itself.
        // Where there is none, the window gets its place back on the window
        // system's side, which leaves it maximized to the toolkit.
        if (onX11())
            pWindow->windowHandle()->setGeometry(savedGeometry);
        return;
    }
    const bool bResized = pWindow->size() != savedGeometry.size();
    pWindow->setGeometry(savedGeometry);
    // Weston answers the leaving with a size of its own, now and then the
    // window's less its decorations. Its answer comes with the state it
    // confirms; the size reported before that is the toolkit's own echo of
    // the one just set. On X the server's first report is the answer: the
    // size asked for, or a window manager's own, and none comes where the
    // size stays as it was.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        answer = Answer::AfterState;
    else
        answer = bResized ? Answer::NextSize : Answer::None;
    if (answer != Answer::None)
        pWindow->windowHandle()->installEventFilter(this);
}

// Only what the window system reports counts; a resize after its answer,
// the user's or the program's, stays.
bool FullScreenMode::eventFilter(QObject *watched, QEvent *event)
{
    if (answer == Answer::None || bActive || watched != pWindow->windowHandle() || !event->spontaneous())
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        if (answer == Answer::AfterState && !(pWindow->windowHandle()->windowStates() & Qt::WindowFullScreen))
            answer = Answer::NextSize;
    } else if (event->type() == QEvent::Resize && answer == Answer::NextSize) {
        answer = Answer::None;
        watched->removeEventFilter(this);
        if (static_cast<QResizeEvent *>(event)->size() != savedGeometry.size())
            QTimer::singleShot(0, pWindow, [this] {
                if (!bActive)
                    pWindow->resize(savedGeometry.size());
            });
    }
    return false;
}
