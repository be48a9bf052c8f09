#pragma once

#include <cstdint>
#include <vector>

class zpvViewer;

// The whole picture at one pixel a texel, as the panes' shader gives it
// (threshold and scale, comparison, display controls), before any
// framebuffer's depth cuts it: 16 bits a channel.
struct DisplayedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> rgb;  // three a texel, rows from the top
};

// Draws the picture off screen in the context current now, in tiles no
// longer than `tileSide` (and the driver's limits) a side, and puts the
// view back as it was. false without a picture, or where the driver offers
// no 16-bit off-screen buffer.
bool renderDisplayedPicture(zpvViewer &viewer, DisplayedPicture &out, int tileSide = 4096);
