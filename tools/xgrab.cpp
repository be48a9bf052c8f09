// Saves what an X server shows as a 16-bit PNG, keeping every bit of a
// depth-30 screen: xwd and import cut it to 8 bits a channel, which hides
// exactly the difference this program exists to show.
//
//   corvane_xgrab OUTPUT.png [WINDOW-ID]      (root window when no id is given)
#include "XPixelChannel.h"

#include <QCoreApplication>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>


int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [WINDOW-ID]\n", argv[0]);
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    const Window window = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : DefaultRootWindow(dpy);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes)) {
        std::fprintf(stderr, "no such window\n");
        return 1;
    }
    XImage *image = XGetImage(dpy, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "XGetImage failed\n");
        return 1;
    }
    QImage out(attributes.width, attributes.height, QImage::Format_RGBX64);
    for (int y = 0; y < attributes.height; ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(out.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            row[x] = QRgba64::fromRgba64(xPixelChannel(p, image->red_mask), xPixelChannel(p, image->green_mask),
                                         xPixelChannel(p, image->blue_mask), 65535);
        }
    }
    std::printf("%dx%d, depth %d, masks %06lx %06lx %06lx\n", attributes.width, attributes.height,
                attributes.depth, image->red_mask, image->green_mask, image->blue_mask);
    XDestroyImage(image);
    XCloseDisplay(dpy);
    return out.save(argv[1]) ? 0 : 1;
}
