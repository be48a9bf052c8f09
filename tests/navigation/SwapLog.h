#pragma once

// Every buffer swap of the process, in order, by X window. The test binary is
// linked with --wrap=glXSwapBuffers, so the panes' swaps pass through here on
// their way to the driver: that is how a test sees how often, and in which
// order, a handler redrew the panes.
#include <cstdint>
#include <vector>

class zpvGLWidget;

void clearSwapLog();
std::vector<std::uintptr_t> swapLog();

// The X window a pane swaps, as it appears in the log.
std::uintptr_t paneSwapId(const zpvGLWidget *pane);
