#pragma once

#include "GlContextFacts.h"
#include "PixelFormat.h"

#include <string>

// Everything a pane can tell about the framebuffer it draws into.
struct SurfaceFacts {
    PixelFormatRequest asked;
    bool hasContext = false;
    bool hasRenderer = false;
    GlContextFacts obtained;      // meaningful only with a context
    int configId = 0;
    unsigned long visualId = 0;
    int visualDepth = 0;
    int swapInterval = -1;        // -1: the driver cannot tell
};

// The "About ..." text: program and version, both panes side by side (asked
// and obtained bits, config and visual, swap interval, GL strings), a warning
// for every pane that did not get what it asked for, and what cannot be
// known from here.
std::string framebufferReport(const std::string &programLine, const SurfaceFacts &left,
                              const SurfaceFacts &right, bool objectsShared);
