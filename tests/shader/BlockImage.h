#pragma once

#include "PaneProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class zpvGLWidget;
class zpvViewer;

struct Colour {
    float r, g, b, a;
};

// A row of flat 8 x 8 blocks, one colour each. The blocks are wide enough
// that linear filtering and the clamped border leave their centres alone.
constexpr int kBlockSize = 8;
constexpr int kBlockCount = 4;
using BlockColours = std::array<Colour, kBlockCount>;

// Values chosen for the threshold cases: colours exact in half precision (the
// texture's), so that they and their scaled values land on known levels;
// components equal to the thresholds used, some above 1.0; and alphas that a
// 2-bit channel holds (0, 1/3, 2/3, 1).
constexpr BlockColours kBlocks = {{
    {0.25f, 0.5f, 0.75f, 1.0f},
    {1.5f, 0.125f, 0.4375f, 0.0f},
    {0.0f, 0.0625f, 1.0f, 1.0f / 3.0f},
    {0.3125f, 0.625f, 0.875f, 2.0f / 3.0f},
}};

// Uploads the blocks as RGBA floats in the context of `pane`.
void loadBlockImage(zpvViewer &viewer, zpvGLWidget *pane);
// The same for a row of blocks of any colours.
void loadBlocks(zpvViewer &viewer, zpvGLWidget *pane, const std::vector<Colour> &colours);

// Draws `pane` once more and reads what it shows at each block's centre.
// The picture must be centred, as after loading.
std::array<Rgba16, kBlockCount> readBlockCentres(zpvGLWidget *pane, zpvViewer &viewer);
std::vector<Rgba16> readBlockCentres(zpvGLWidget *pane, zpvViewer &viewer, int blocks);

// Whether `seen` is `expected`, clamped to [0, 1] as the colour buffer does,
// within a little more than half a level of the pane's own channel sizes.
::testing::AssertionResult showsColour(const Rgba16 &seen, const Colour &expected, const PaneBits &bits);
