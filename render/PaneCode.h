#pragma once

#include <vector>

// The code a pane's framebuffer holds for one pixel, per colour channel, at
// the framebuffer's own depth: 0 to 1023 on a 10-bit pane, 0 to 255 on an
// 8-bit one.
struct PaneCode {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const PaneCode &other) const { return r == other.r && g == other.g && b == other.b; }
};

// Codes read from a pane, with the depth they were read at.
struct PaneCodes {
    int bits = 0;  // per channel; 0 when nothing could be read
    int width = 0;
    int height = 0;
    std::vector<PaneCode> codes;  // rows top first, `width` codes each
};
