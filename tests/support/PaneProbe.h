#pragma once

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

class zpvGLWidget;
class zpvViewer;

// Reads back what a pane draws, at 16 bits per channel so that a 10-bit
// framebuffer keeps every level.
struct PaneBits {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
};

struct Rgba16 {
    std::uint16_t r, g, b, a;
};

// What the X server says of a native window, in device pixels: its size, and
// where its top-left corner lies on the screen.
QSize nativeWindowSize(std::uintptr_t window);
QPoint nativeWindowOrigin(std::uintptr_t window);
// The size the window system gave the surface the pane's GL context draws into.
QSize surfaceSize(zpvGLWidget *pane);

// The colour sizes the pane's own context reports.
PaneBits paneBits(zpvGLWidget *pane);

// Draws the pane's picture once more and reads the whole back buffer (the
// GL window's size), rows top to bottom. Empty when the pane cannot draw.
std::vector<Rgba16> readPane(zpvGLWidget *pane, zpvViewer *viewer, int &width, int &height);

// The red channel of one column, top to bottom.
std::vector<std::uint16_t> redColumn(const std::vector<Rgba16> &pixels, int width, int height, int x);

int distinctValues(std::vector<std::uint16_t> values);

// What the X server holds for the pane's GL window, read with XGetImage and
// scaled to 16 bits per channel from the visual's own masks.
std::vector<Rgba16> grabPaneWindow(zpvGLWidget *pane, int &width, int &height);

// Checks that the X server holds the renderer's grey quad in the pane's
// window: a shallow ramp near mid grey, darker along the top.
void expectGreyQuadOnScreen(zpvGLWidget *pane);
