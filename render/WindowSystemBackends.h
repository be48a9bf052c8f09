#pragma once

#include "GlWindowSystem.h"

// The implementations behind glws::WindowSystem, one source file each.
namespace glws {

std::unique_ptr<WindowSystem> makeGlxWindowSystem();
std::unique_ptr<WindowSystem> makeWaylandEglWindowSystem();

// For tests of start-up when the driver will not give a context: which
// contexts to refuse, named by CORVANE_TEST_FAIL_CONTEXT ("10bit", "8bit"
// or "share").
enum class ContextFailure { None, TenBit, EightBit, Shared };
ContextFailure contextFailureNamed(const std::string &name);
// `inner`, refusing the contexts `failure` names.
std::unique_ptr<WindowSystem> withFailingContexts(std::unique_ptr<WindowSystem> inner, ContextFailure failure);

} // namespace glws
