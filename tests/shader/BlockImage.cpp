/*
 * Turns a list of colours into a row of flat blocks, uploads it through the viewer, and later
 * picks one pixel per block from what a pane shows. Loading must come before reading, and both
 * must use the same number of blocks, because the centres are computed from that count.
 * showsColour() then judges a pixel by the depth of each channel.
 */
#include "BlockImage.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <algorithm>
#include <cmath>

void loadBlockImage(zpvViewer &viewer, zpvGLWidget *pane)
{
    loadBlocks(viewer, pane, std::vector<Colour>(kBlocks.begin(), kBlocks.end()));
}

void loadBlocks(zpvViewer &viewer, zpvGLWidget *pane, const std::vector<Colour> &colours)
{
    const int width = kBlockSize * static_cast<int>(colours.size());
    std::vector<float> pixels;
    for (int row = 0; row < kBlockSize; ++row)
        for (int column = 0; column < width; ++column) {
            const Colour &c = colours[std::size_t(column / kBlockSize)];
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    // A failed assertion returns from this function only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(pane->makeCurrent());
    viewer.setImage(width, kBlockSize, pixels.data(), GL_RGBA, GL_FLOAT);
    ASSERT_TRUE(viewer.hasImage());
}

std::array<Rgba16, kBlockCount> readBlockCentres(zpvGLWidget *pane, zpvViewer &viewer)
{
    const std::vector<Rgba16> read = readBlockCentres(pane, viewer, kBlockCount);
    std::array<Rgba16, kBlockCount> centres{};
    // The copy fits because the other overload returns exactly the requested number of entries,
    // zeroed if the pane could not be read.
    std::copy(read.begin(), read.end(), centres.begin());
    return centres;
}

std::vector<Rgba16> readBlockCentres(zpvGLWidget *pane, zpvViewer &viewer, int blocks)
{
    int width = 0;
    int height = 0;
    const auto pixels = readPane(pane, &viewer, width, height);
    std::vector<Rgba16> centres(std::size_t(blocks), Rgba16{});
    if (pixels.empty())
        return centres;
    // One image pixel covers `zoom` pane pixels around the pane's centre.
    const float imageWidth = float(kBlockSize * blocks);
    const int y = height / 2;
    for (int block = 0; block < blocks; ++block) {
        const float imageX = (float(block) + 0.5f) * kBlockSize;
        // With four blocks, a pane 256 wide and zoom 1, block 0 has its centre at image x 4,
        // giving 128 + (4 - 16) = 116.
        const int x = int(std::floor(float(width) / 2 + viewer.zoom() * (imageX - imageWidth / 2)));
        centres[std::size_t(block)] = pixels.at(std::size_t(y) * width + x);
    }
    return centres;
}

namespace {

bool near(std::uint16_t seen, float expected, int bits)
{
    // With no bits the level would be infinite and every value would match.
    if (bits < 1)
        return false;
    // One step of the channel on the 16-bit scale: 257 for 8 bits, so a reading may be off by
    // about 154.
    const double level = 65535.0 / double((1 << bits) - 1);
    const double exact = std::clamp(double(expected), 0.0, 1.0) * 65535.0;
    return std::abs(double(seen) - exact) <= 0.6 * level;
}

} // namespace

::testing::AssertionResult showsColour(const Rgba16 &seen, const Colour &expected, const PaneBits &bits)
{
    if (near(seen.r, expected.r, bits.red) && near(seen.g, expected.g, bits.green)
        && near(seen.b, expected.b, bits.blue) && near(seen.a, expected.a, bits.alpha))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows (" << seen.r / 65535.0 << ", " << seen.g / 65535.0 << ", " << seen.b / 65535.0 << ", "
           << seen.a / 65535.0 << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
           << ", " << expected.a << ") at " << bits.red << "/" << bits.green << "/" << bits.blue << "/"
           << bits.alpha << " bits";
}
