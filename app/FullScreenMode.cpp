#include "FullScreenMode.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

FullScreenMode::FullScreenMode(QMainWindow *window, QLayout *paneLayout) : pWindow(window), pPaneLayout(paneLayout) {}

void FullScreenMode::enter()
{
    if (bActive)
        return;
    bActive = true;
    // A window not shown yet has no place of its own to come back to.
    bHaveGeometry = pWindow->isVisible();
    savedGeometry = pWindow->geometry();
    savedMargins = pPaneLayout->contentsMargins();
    pWindow->menuBar()->hide();
    pWindow->statusBar()->hide();
    pPaneLayout->setContentsMargins(0, 0, 0, 0);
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
    pPaneLayout->setContentsMargins(savedMargins);
    pWindow->menuBar()->show();
    pWindow->statusBar()->show();
    if (bHaveGeometry)
        pWindow->setGeometry(savedGeometry);
}
