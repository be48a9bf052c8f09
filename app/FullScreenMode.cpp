#include "FullScreenMode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

namespace {
// How long after leaving the window system's own idea of the size is put
// right: its answer to the leaving comes within this.
constexpr qint64 kRestoringMs = 2000;
} // namespace

FullScreenMode::FullScreenMode(QMainWindow *window, QLayout *centralLayout)
    : pWindow(window), pCentralLayout(centralLayout)
{
    pWindow->installEventFilter(this);
}

void FullScreenMode::enter()
{
    if (bActive)
        return;
    bActive = true;
    // A window not shown yet has no place of its own to come back to.
    bHaveGeometry = pWindow->isVisible();
    savedGeometry = pWindow->geometry();
    savedMargins = pCentralLayout->contentsMargins();
    pWindow->menuBar()->hide();
    pWindow->statusBar()->hide();
    pCentralLayout->setContentsMargins(0, 0, 0, 0);
    pWindow->showFullScreen();
    // With no window manager to act on the request, X leaves the window where
    // it was; a window manager or a compositor places it by the request.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && pWindow->windowHandle() && pWindow->screen())
        pWindow->windowHandle()->setGeometry(pWindow->screen()->geometry());
}

void FullScreenMode::leave()
{
    if (!bActive)
        return;
    bActive = false;
    pWindow->showNormal();
    pCentralLayout->setContentsMargins(savedMargins);
    pWindow->menuBar()->show();
    pWindow->statusBar()->show();
    if (bHaveGeometry) {
        pWindow->setGeometry(savedGeometry);
        restoring.start();
    }
}

// Weston answers the leaving with a size of its own, now and then the
// window's less its decorations, and that answer may come after the size
// set on leaving, or replace it: the window's own size is set again.
bool FullScreenMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != pWindow || event->type() != QEvent::Resize || !restoring.isValid() || bActive)
        return false;
    if (restoring.elapsed() > kRestoringMs)
        restoring.invalidate();
    else if (pWindow->size() != savedGeometry.size())
        QTimer::singleShot(0, pWindow, [this] {
            if (!bActive)
                pWindow->resize(savedGeometry.size());
        });
    return false;
}
