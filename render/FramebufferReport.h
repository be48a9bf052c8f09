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
    std::string windowSystem;     // window system and GL binding, e.g. "Wayland, EGL 1.5"
    int configId = 0;
    unsigned long visualId = 0;
    int visualDepth = 0;          // 0: the window system has no visuals
    std::string bufferFormat;     // what the compositor is handed; empty where not asked
    int swapInterval = -1;        // -1: the driver cannot tell
    int deviceWidth = 0;          // the GL window, in device pixels
    int deviceHeight = 0;
    double deviceScale = 1.0;     // device pixels per device-independent pixel
};

// The "About ..." text: program and version, both panes side by side (window
// system, asked and obtained bits, config and visual, buffer format where
// there is one, swap interval, size in device pixels, GL strings), a warning
// for every pane that did not get what it asked for, and what cannot be
// known from here.
std::string framebufferReport(const std::string &programLine, const SurfaceFacts &left,
                              const SurfaceFacts &right, bool objectsShared);
