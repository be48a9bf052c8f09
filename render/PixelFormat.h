#pragma once

#include <vector>

// What a surface asks of the window system, and what a framebuffer config
// offers. Kept free of any window-system type so the choice can be tested on
// its own.
struct PixelFormatRequest {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    bool doubleBuffer = true;
};

struct FramebufferTraits {
    bool rgba = false;
    bool drawsToWindow = false;
    bool hasVisual = false;
    bool doubleBuffer = false;
    bool slow = false;          // a caveat such as a software fallback
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    int accumBits = 0;
    int samples = 0;
    int visualDepth = 0;
};

// The request for a surface asking for `bitsPerChannel` bits: deep colour
// leaves two bits for alpha so that a channel set still fits 32 bits.
PixelFormatRequest pixelFormatFor(int bitsPerChannel);

// Picks the config that honours the request, or -1. Colour sizes must match
// exactly: servers list deeper configs first, and an 8-bit pane silently
// handed 10 bits would defeat the comparison. Alpha and depth are minimums.
int chooseFramebuffer(const std::vector<FramebufferTraits> &configs,
                      const PixelFormatRequest &request);
