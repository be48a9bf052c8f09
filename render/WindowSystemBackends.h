#pragma once

#include "GlWindowSystem.h"

// The implementations behind glws::WindowSystem, one source file each.
namespace glws {

std::unique_ptr<WindowSystem> makeGlxWindowSystem();
std::unique_ptr<WindowSystem> makeWaylandEglWindowSystem();

} // namespace glws
