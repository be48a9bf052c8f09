#pragma once

#include <string>

// What one pane of the depth check got and showed of the Narrow Ramp.
struct DepthCheckPane {
    std::string windowSystem;  // "X11 GLX", "Wayland EGL"; empty: no context
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int codesShown = 0;  // distinct codes of the ramp's bands read back, framebuffer and server
};

// The ramp's bands: 16 consecutive 10-bit codes, which 8 bits reduce to 4.
constexpr int kDepthCheckCodes = 16;
// The right pane may show a band more than 8 bits give where rounding
// splits the ramp unevenly, never a fifth more.
constexpr int kDepthCheckMostEightBitCodes = 5;

struct DepthVerdict {
    int exitCode = 1;  // 0: the left pane shows 10 bits
    std::string text;  // one line per pane, then the verdict, each ending in '\n'
};

DepthVerdict depthVerdict(const DepthCheckPane &left, const DepthCheckPane &right);
// "X11 GLX" from "X11, GLX 1.4", as the About box names the window system.
std::string windowSystemName(const std::string &aboutName);
