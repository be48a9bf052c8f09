#pragma once

#include "ViewerKeys.h"

#include <functional>

class DevicePointer;
class PixelInspector;
class RegionSelection;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class zpvGLWidget;
class zpvViewer;

// How the user moves over the picture: a left drag pans it, the wheel
// zooms, Ctrl+wheel zooms about the pointer, a Ctrl+left drag moves the
// line of a wipe to the texel column under the pointer, and the keys of
// the view's commands. The main window hands it its mouse and wheel events; every
// change ends by drawing both panes through `render`.
class ViewNavigation {
public:
    ViewNavigation(QWidget *window, zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer,
                   DevicePointer *pointer, PixelInspector *inspector, std::function<void()> render);

    void mousePressEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void wheelEvent(QWheelEvent *event);
    // Zooms or pans for one of the view's commands; false for any other.
    bool runCommand(ViewerCommand command);
    void setRegionSelection(RegionSelection *selection) { pRegion = selection; }

private:
    void zoomAtPointer(QWheelEvent *event);
    void panByTenth(int nColumns, int nRows);
    // Moves the wipe's line under the pointer; false off the picture.
    bool wipeAtPointer();

    QWidget *pWindow;
    zpvGLWidget *pLeft;
    zpvGLWidget *pRight;
    zpvViewer *pViewer;
    DevicePointer *pPointer;
    PixelInspector *pInspector;
    RegionSelection *pRegion = nullptr;
    std::function<void()> fnRender;
    // Where the last left press, release or handled move was, in device
    // pixels of the screen: the picture moves in device pixels, so in those
    // it follows the pointer exactly.
    int nLastX = 0;
    int nLastY = 0;
    bool bDragging = false;
    bool bWiping = false;
};
