/*
 * Measures panes in two ways: readPane draws a frame and reads the back buffer through OpenGL,
 * while grabPaneWindow asks the X server for what the window shows and draws nothing. Both return
 * rows from the top down, so redColumn and the pixel checks work on either result.
 */
#include "PaneProbe.h"

#include "XPixelChannel.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

PaneBits paneBits(zpvGLWidget *pane)
{
    PaneBits bits;
    if (!pane->makeCurrent())
        return bits;
    glGetIntegerv(GL_RED_BITS, &bits.red);
    glGetIntegerv(GL_GREEN_BITS, &bits.green);
    glGetIntegerv(GL_BLUE_BITS, &bits.blue);
    glGetIntegerv(GL_ALPHA_BITS, &bits.alpha);
    return bits;
}

namespace {

Display *testDisplay()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

// XSync makes the server handle earlier requests first, so the answer reflects resizes already
// sent. Without an X11 display or a window the size is invalid.
QSize nativeWindowSize(std::uintptr_t window)
{
    Display *dpy = testDisplay();
    if (!dpy || !window)
        return {};
    XSync(dpy, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, window, &attributes))
        return {};
    return {attributes.width, attributes.height};
}

QPoint nativeWindowOrigin(std::uintptr_t window)
{
    Display *dpy = testDisplay();
    if (!dpy || !window)
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

// Asks the window system about the drawable instead of the widget, so the result matches the
// pixels that are read back.
QSize surfaceSize(zpvGLWidget *pane)
{
    const glws::DrawableFacts facts = glws::windowSystem().drawableFacts(pane->drawable());
    return {facts.width, facts.height};
}

std::vector<Rgba16> readPane(zpvGLWidget *pane, zpvViewer *viewer, int &width, int &height)
{
    const QSize size = surfaceSize(pane);
    width = size.width();
    height = size.height();
    if (size.isEmpty() || !pane->makeCurrent())
        return {};
    viewer->draw(pane->viewMode());
    std::vector<Rgba16> bottomUp(std::size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_SHORT, bottomUp.data());
    std::vector<Rgba16> topDown(bottomUp.size());
    // OpenGL returns the bottom row first. With height 3, row 0 of the result comes from row 2 of
    // the buffer.
    for (int row = 0; row < height; ++row)
        std::copy_n(bottomUp.begin() + std::ptrdiff_t(height - 1 - row) * width, width,
                    topDown.begin() + std::ptrdiff_t(row) * width);
    return topDown;
}

std::vector<std::uint16_t> redColumn(const std::vector<Rgba16> &pixels, int width, int height, int x)
{
    std::vector<std::uint16_t> column;
    for (int row = 0; row < height; ++row)
        column.push_back(pixels[std::size_t(row) * width + x].r);
    return column;
}

int distinctValues(std::vector<std::uint16_t> values)
{
    // std::unique drops only adjacent repeats, hence the sort: 5, 3, 5 counts as 2. The vector is
    // a copy, so the caller's order survives.
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}


std::vector<Rgba16> grabPaneWindow(zpvGLWidget *pane, int &width, int &height)
{
    Display *dpy = testDisplay();
    const Window window = glws::windowSystem().nativeWindow(pane->drawable());
    const QSize size = surfaceSize(pane);
    width = size.width();
    height = size.height();
    if (!dpy || size.isEmpty())
        return {};
    // The X server refuses this for a window that is unmapped or reaches beyond the screen.
    XImage *image = XGetImage(dpy, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<Rgba16> pixels;
    pixels.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The image's own masks locate the channels, so 8-bit and 10-bit visuals both work.
            // Alpha is filled with 0 and says nothing about the pane.
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back({xPixelChannel(p, image->red_mask), xPixelChannel(p, image->green_mask),
                              xPixelChannel(p, image->blue_mask), 0});
        }
    XDestroyImage(image);
    return pixels;
}

void expectGreyQuadOnScreen(zpvGLWidget *pane)
{
    int width = 0;
    int height = 0;
    const auto pixels = grabPaneWindow(pane, width, height);
    ASSERT_FALSE(pixels.empty());
    const auto column = redColumn(pixels, width, height, width / 2);
    EXPECT_NEAR(column[2], 0.4961 * 65535, 0.01 * 65535);
    EXPECT_NEAR(column[height - 3], 0.5118 * 65535, 0.01 * 65535);
    // The two tolerances overlap, being 655 each around values 1029 apart, so a flat grey could
    // satisfy both. This also demands that the ramp brightens downwards.
    EXPECT_LT(column[2], column[height - 3]);
}
