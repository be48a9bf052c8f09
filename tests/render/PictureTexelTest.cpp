// Which texel a pane pixel shows and which pixel shows a texel, without GL:
// the two agree with each other and with where placePicture put the picture.
#include "PictureTexel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

PlacedTexture placed(float left, float top, float zoom, int width, int height)
{
    return {{left, top, left + zoom * width, top + zoom * height}, width, height};
}

TEST(PictureTexel, PixelsMapToTheTexelUnderTheirCentre)
{
    const struct {
        PlacedTexture texture;
        PanePixel pixel;
        std::optional<TexelPosition> texel;
    } rows[] = {
        // Zoom 1: one pixel, one texel, counted from the picture's top-left.
        {placed(10, 20, 1, 100, 50), {10, 20}, TexelPosition{0, 0}},
        {placed(10, 20, 1, 100, 50), {109, 69}, TexelPosition{99, 49}},
        {placed(10, 20, 1, 100, 50), {110, 40}, std::nullopt},
        {placed(10, 20, 1, 100, 50), {9, 40}, std::nullopt},
        {placed(10, 20, 1, 100, 50), {50, 19}, std::nullopt},
        // A picture larger than the pane, its corner off the pane.
        {placed(-300, -200, 1, 1000, 800), {0, 0}, TexelPosition{300, 200}},
        // Zoom 2.5: texel 0 ends at 2.5, on the centre of pixel 2, which
        // samples texel 1 as the rasteriser does.
        {placed(0, 0, 2.5f, 8, 8), {1, 0}, TexelPosition{0, 0}},
        {placed(0, 0, 2.5f, 8, 8), {2, 0}, TexelPosition{1, 0}},
        {placed(0, 0, 2.5f, 8, 8), {3, 5}, TexelPosition{1, 2}},
        // Zoom 48: a texel is a block of 48 x 48 pixels.
        {placed(-20, 4, 48, 10, 10), {27, 51}, TexelPosition{0, 0}},
        {placed(-20, 4, 48, 10, 10), {28, 52}, TexelPosition{1, 1}},
        // Fit zoom below 1: each pixel covers several texels.
        {placed(0, 0, 0.25f, 512, 512), {0, 0}, TexelPosition{2, 2}},
        {placed(0, 0, 0.25f, 512, 512), {127, 127}, TexelPosition{510, 510}},
        {placed(0, 0, 0.25f, 512, 512), {128, 0}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "pixel " << row.pixel.x << "," << row.pixel.y);
        const std::optional<TexelPosition> got = texelAtPixel(row.texture, row.pixel);
        ASSERT_EQ(got.has_value(), row.texel.has_value());
        if (got) {
            EXPECT_EQ(got->x, row.texel->x);
            EXPECT_EQ(got->y, row.texel->y);
        }
    }
}

TEST(PictureTexel, NoTexelsWithoutATexture)
{
    EXPECT_FALSE(texelAtPixel(placed(0, 0, 1, 0, 0), {0, 0}));
    EXPECT_TRUE(picturePixels(placed(0, 0, 1, 0, 0), 100, 100).empty());
}

// The pixel showing a texel shows that very texel, at every zoom: the
// readout reads the other pane where it shows the texel under the pointer.
TEST(PictureTexel, ThePixelShowingATexelShowsThatTexel)
{
    for (float zoom : {0.3125f, 0.5f, 1.0f, 1.5f, 2.5f, 48.0f, 50.5f})
        for (float left : {-37.0f, 0.0f, 13.0f})
            for (int x : {0, 1, 7, 255, 510, 511}) {
                const PlacedTexture texture = placed(left, 3, zoom, 512, 512);
                const PanePixel pixel = pixelShowingTexel(texture, {x, x});
                const std::optional<TexelPosition> back = texelAtPixel(texture, pixel);
                ASSERT_TRUE(back) << "zoom " << zoom << " texel " << x;
                // Below zoom 1 the pixel's own centre may fall in a neighbour,
                // never further away.
                const int slack = zoom < 1.0f ? 1 : 0;
                EXPECT_LE(std::abs(back->x - x), slack) << "zoom " << zoom << " left " << left;
                EXPECT_LE(std::abs(back->y - x), slack) << "zoom " << zoom << " left " << left;
            }
}

TEST(PictureTexel, PicturePixelsAreThoseThePictureCovers)
{
    const struct {
        PlacedTexture texture;
        int paneWidth, paneHeight;
        PixelRect pixels, texels;
    } rows[] = {
        // Inside the pane: exactly the picture.
        {placed(10, 20, 1, 100, 50), 400, 300, {10, 20, 100, 50}, {0, 0, 100, 50}},
        // Larger than the pane: the whole pane, the texels it shows.
        {placed(-300, -200, 1, 1000, 800), 400, 300, {0, 0, 400, 300}, {300, 200, 400, 300}},
        // Zoom 48 cut by the pane's edges: partly shown texels count.
        {placed(-20, 4, 48, 10, 10), 100, 100, {0, 4, 100, 96}, {0, 0, 3, 2}},
        // Quite off the pane.
        {placed(500, 0, 1, 10, 10), 400, 300, {}, {}},
    };
    for (const auto &row : rows) {
        const PixelRect p = picturePixels(row.texture, row.paneWidth, row.paneHeight);
        EXPECT_EQ(p.x, row.pixels.x);
        EXPECT_EQ(p.y, row.pixels.y);
        EXPECT_EQ(p.width, row.pixels.width);
        EXPECT_EQ(p.height, row.pixels.height);
        const PixelRect t = texelsShown(row.texture, p);
        EXPECT_EQ(t.x, row.texels.x);
        EXPECT_EQ(t.y, row.texels.y);
        EXPECT_EQ(t.width, row.texels.width);
        EXPECT_EQ(t.height, row.texels.height);
    }
}

} // namespace
