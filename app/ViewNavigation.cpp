#include "ViewNavigation.h"

#include "DevicePointer.h"
#include "PixelInspector.h"
#include "RegionSelection.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {
// Ctrl+wheel: the zoom factor of one notch.
constexpr double kPointerZoomStep = 1.25;

// One notch is 120 whichever way the wheel is mounted.
int wheelTurn(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    return angle.y() != 0 ? angle.y() : angle.x();
}
} // namespace

ViewNavigation::ViewNavigation(QWidget *window, zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer,
                               DevicePointer *pointer, PixelInspector *inspector, std::function<void()> render)
    : pWindow(window), pLeft(left), pRight(right), pViewer(viewer), pPointer(pointer), pInspector(inspector),
      fnRender(std::move(render))
{
}

void ViewNavigation::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = pPointer->position(pWindow, event);
    nLastX = pos.x();
    nLastY = pos.y();
    if (pRegion && (event->modifiers() & Qt::ShiftModifier)) {
        bDragging = false;
        bWiping = false;
        pInspector->pointerAt(pos);
        if (const std::optional<TexelPosition> texel = pInspector->texelUnderPointer())
            pRegion->press(*texel);
        return;
    }
    bWiping = (event->modifiers() & Qt::ControlModifier) && pViewer->compareMode() == CompareMode::Wipe;
    bDragging = !bWiping;
    if (bWiping && pInspector->pointerAt(pos) && wipeAtPointer())
        fnRender();
}

void ViewNavigation::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = pPointer->position(pWindow, event);
    nLastX = pos.x();
    nLastY = pos.y();
    bDragging = false;
    bWiping = false;
    if (pRegion && pRegion->selecting()) {
        pInspector->pointerAt(pos);
        pRegion->release(pInspector->texelUnderPointer());
        fnRender();
    }
}

void ViewNavigation::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = pPointer->position(pWindow, event);
    // Without a drag only a new texel under the pointer is worth a draw:
    // the panes read their codes for it as they draw.
    const bool bNewTexel = pInspector->pointerAt(pos);
    // The toolkit can lose a release: one the X server still reports to a
    // menu's window after the menu has closed never arrives. A move with the
    // button up ends that drag instead of dragging the picture along.
    if (!(event->buttons() & Qt::LeftButton)) {
        bDragging = false;
        bWiping = false;
        if (pRegion)
            pRegion->release(std::nullopt);
    }
    if (pRegion && pRegion->selecting()) {
        if (const std::optional<TexelPosition> texel = pInspector->texelUnderPointer(); bNewTexel && texel) {
            pRegion->moveTo(*texel);
            fnRender();
        }
        return;
    }
    if (bWiping) {
        if (bNewTexel && wipeAtPointer())
            fnRender();
        return;
    }
    if (!bDragging) {
        if (bNewTexel)
            fnRender();
        return;
    }
    const int dx = pos.x() - nLastX;
    const int dy = pos.y() - nLastY;
    nLastX = pos.x();
    nLastY = pos.y();
    pViewer->panBy(dx, dy);
    fnRender();
}

void ViewNavigation::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomAtPointer(event);
        return;
    }
    pViewer->zoomBy(static_cast<float>(wheelTurn(event) / 3600.0));
    fnRender();
}

void ViewNavigation::zoomAtPointer(QWheelEvent *event)
{
    // The pane under the pointer, or the nearer one over the gap between them.
    zpvGLWidget *pane = pRight;
    if (event->position().x() < (pLeft->geometry().right() + pRight->geometry().left()) / 2.0)
        pane = pLeft;
    const QPointF inPane = event->position() - QPointF(pane->mapTo(pWindow, QPoint(0, 0)));
    const double ratio = pane->devicePixelRatioF();
    pViewer->zoomAt(static_cast<float>(std::pow(kPointerZoomStep, wheelTurn(event) / 120.0)),
                    pane->deviceSize().width(), pane->viewMode(), inPane.x() * ratio, inPane.y() * ratio);
    fnRender();
}

bool ViewNavigation::wipeAtPointer()
{
    const std::optional<TexelPosition> texel = pInspector->texelUnderPointer();
    if (!texel)
        return false;
    pViewer->setWipeColumn(texel->x);
    return true;
}

void ViewNavigation::panByTenth(int nColumns, int nRows)
{
    const QSize pane = pLeft->deviceSize();
    // The view moves over the picture: the picture moves the other way.
    pViewer->panBy(-nColumns * pane.width() / 10, -nRows * pane.height() / 10);
}

bool ViewNavigation::runCommand(ViewerCommand command)
{
    switch (command) {
    case ViewerCommand::ZoomOne:
        pViewer->setZoom(1.0f);
        break;
    case ViewerCommand::Fit:
        pViewer->fitPicture();
        break;
    case ViewerCommand::ZoomIn:
        pViewer->scaleZoom(2.0f);
        break;
    case ViewerCommand::ZoomOut:
        pViewer->scaleZoom(0.5f);
        break;
    case ViewerCommand::PanLeft:
        panByTenth(-1, 0);
        break;
    case ViewerCommand::PanRight:
        panByTenth(1, 0);
        break;
    case ViewerCommand::PanUp:
        panByTenth(0, -1);
        break;
    case ViewerCommand::PanDown:
        panByTenth(0, 1);
        break;
    default:
        return false;
    }
    fnRender();
    return true;
}
