// bare_gl_window: the least a program can do to put a GL frame on the
// screen, the floor the viewer's start-up is measured against. It opens the
// display, picks a config with 10 bits a channel, shows a window of the main
// window's first size, waits until it is exposed, clears it and swaps, then
// prints the moment of that swap the way the viewer prints its frames
// (FrameTimes), and exits; with --stay it waits to be stopped instead, so
// that its resident size can be read with the frame on the screen.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The main window's size when it first opens.
constexpr int kWidth = 763;
constexpr int kHeight = 610;

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

GLXFBConfig tenBitConfig(Display *dpy, XVisualInfo *&visual)
{
    const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_X_RENDERABLE, True,
                              GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 10, GLX_GREEN_SIZE, 10, GLX_BLUE_SIZE, 10, None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes, &count);
    GLXFBConfig chosen = nullptr;
    for (int i = 0; configs && i < count && !chosen; ++i) {
        int red = 0;
        glXGetFBConfigAttrib(dpy, configs[i], GLX_RED_SIZE, &red);
        visual = red == 10 ? glXGetVisualFromFBConfig(dpy, configs[i]) : nullptr;
        if (visual && visual->depth == 30)
            chosen = configs[i];
        else if (visual)
            XFree(visual);
    }
    if (configs)
        XFree(configs);
    return chosen;
}

} // namespace

int main(int argc, char **argv)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fputs("bare_gl_window: no X display\n", stderr);
        return 1;
    }
    XVisualInfo *visual = nullptr;
    const GLXFBConfig config = tenBitConfig(dpy, visual);
    if (!config) {
        std::fputs("bare_gl_window: no depth-30 config with 10 bits a channel\n", stderr);
        return 1;
    }
    const Window root = RootWindow(dpy, DefaultScreen(dpy));
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(dpy, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(dpy, root, 0, 0, kWidth, kHeight, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    const GLXContext context = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, nullptr, True);
    XMapWindow(dpy, window);
    XEvent event{};
    do
        XNextEvent(dpy, &event);
    while (event.type != Expose);
    glXMakeCurrent(dpy, window, context);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glXSwapBuffers(dpy, window);
    std::fprintf(stderr, "frame %lld 0\n", static_cast<long long>(monotonicNs()));
    if (argc > 1 && std::strcmp(argv[1], "--stay") == 0)
        pause();
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, context);
    XDestroyWindow(dpy, window);
    XFree(visual);
    XCloseDisplay(dpy);
    return 0;
}
