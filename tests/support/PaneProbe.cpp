#include "PaneProbe.h"

#include "XPixelChannel.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QGuiApplication>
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

std::vector<Rgba16> readPane(zpvGLWidget *pane, zpvViewer *viewer, int &width, int &height)
{
    width = pane->width();
    height = pane->height();
    if (!pane->makeCurrent())
        return {};
    viewer->draw(pane->viewMode());
    std::vector<Rgba16> bottomUp(std::size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_SHORT, bottomUp.data());
    std::vector<Rgba16> topDown(bottomUp.size());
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
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}


std::vector<Rgba16> grabPaneWindow(zpvGLWidget *pane, int &width, int &height)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *dpy = x11 ? x11->display() : nullptr;
    const Window window = glws::windowSystem().nativeWindow(pane->drawable());
    width = pane->width();
    height = pane->height();
    if (!dpy || !window)
        return {};
    XSync(dpy, False);
    XImage *image = XGetImage(dpy, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<Rgba16> pixels;
    pixels.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back({xPixelChannel(p, image->red_mask), xPixelChannel(p, image->green_mask),
                              xPixelChannel(p, image->blue_mask), 0});
        }
    XDestroyImage(image);
    return pixels;
}
