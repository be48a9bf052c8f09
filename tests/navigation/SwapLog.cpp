/*
 * The wrapper appends each drawable to one process-wide vector before forwarding the swap; a test
 * clears it, acts, then compares a copy of it with the ids from paneSwapId().
 */
#include "SwapLog.h"

#include "zpvGLWidget.h"

#include <GL/glx.h>

namespace {
std::vector<std::uintptr_t> &log()
{
    static std::vector<std::uintptr_t> swaps;
    return swaps;
}
} // namespace

extern "C" {
void __real_glXSwapBuffers(Display *dpy, GLXDrawable drawable);

void __wrap_glXSwapBuffers(Display *dpy, GLXDrawable drawable)
{
    log().push_back(static_cast<std::uintptr_t>(drawable));
    __real_glXSwapBuffers(dpy, drawable);
}
}

void clearSwapLog()
{
    log().clear();
}

std::vector<std::uintptr_t> swapLog()
{
    return log();
}

std::uintptr_t paneSwapId(const zpvGLWidget *pane)
{
    return glws::windowSystem().nativeWindow(pane->drawable());
}
