// The renderer's arithmetic and drawing, on real GL contexts: two panes of
// different widths sharing one renderer, as in the main window.
#include "PanePair.h"
#include "PaneProbe.h"
#include "ViewMode.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QTest>

#include <optional>
#include <gtest/gtest.h>

namespace {

constexpr int kLeftWidth = 100;
constexpr int kRightWidth = 160;
constexpr int kPaneHeight = 40;

class TwoPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {kLeftWidth, kRightWidth, kPaneHeight, false}));
        left = panes.left;
        right = panes.right;
        ASSERT_EQ(viewer.viewportWidth(), kRightWidth);
    }

    // A 64 x 16 image, red on the left half and green on the right. Large
    // enough that the samples taken stay clear of the clamped edges, which
    // blend with the black border.
    void loadRedGreenStrip()
    {
        std::vector<float> pixels;
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 64; ++column)
                pixels.insert(pixels.end(), {column < 32 ? 1.0f : 0.0f, column < 32 ? 0.0f : 1.0f, 0.0f, 1.0f});
        ASSERT_TRUE(right->makeCurrent());
        viewer.setImage(64, 16, pixels.data(), GL_RGBA, GL_FLOAT);
    }

    Rgba16 pixelAt(zpvGLWidget *pane, int x, int y)
    {
        int width = 0;
        int height = 0;
        const auto pixels = readPane(pane, &viewer, width, height);
        return pixels.at(std::size_t(y) * width + x);
    }

    zpvViewer viewer;
    PanePair panes;
    zpvGLWidget *left = nullptr;
    zpvGLWidget *right = nullptr;
};

TEST_F(TwoPanes, FitsTheImageByTheTighterSide)
{
    const struct {
        int imageW, imageH, viewW, viewH;
        float zoom;
    } cases[] = {
        {200, 100, 100, 100, 0.5f},  // wide image in a square pane: by width
        {100, 200, 100, 100, 0.5f},  // tall image: by height
        {100, 100, 200, 100, 1.0f},  // square image in a wide pane: by height
        {100, 100, 100, 300, 1.0f},  // square image in a tall pane: by width
        {50, 50, 100, 100, 2.0f},    // a tie
    };
    std::vector<float> pixels;
    for (const auto &c : cases) {
        pixels.assign(std::size_t(c.imageW) * c.imageH * 4, 0.5f);
        ASSERT_TRUE(right->makeCurrent());
        viewer.resizeGL(c.viewW, c.viewH);
        viewer.setImage(c.imageW, c.imageH, pixels.data(), GL_RGBA, GL_FLOAT);
        EXPECT_FLOAT_EQ(viewer.zoom(), c.zoom) << c.imageW << "x" << c.imageH << " in " << c.viewW << "x" << c.viewH;
        EXPECT_FLOAT_EQ(viewer.fitZoom(), c.zoom);
    }
}

TEST_F(TwoPanes, ZoomNeverDropsBelowFitAndHasNoCeiling)
{
    loadRedGreenStrip();
    const float fit = viewer.fitZoom();
    viewer.zoomBy(-120.0f / 3600.0f);
    EXPECT_FLOAT_EQ(viewer.zoom(), fit);
    viewer.zoomBy(-1000.0f);
    EXPECT_FLOAT_EQ(viewer.zoom(), fit);
    viewer.zoomBy(120.0f / 3600.0f);
    EXPECT_FLOAT_EQ(viewer.zoom(), fit + 120.0f / 3600.0f);
    viewer.zoomBy(5000.0f);
    EXPECT_GT(viewer.zoom(), 5000.0f);
}

TEST_F(TwoPanes, PanIsInImagePixelsWithYUpward)
{
    ASSERT_TRUE(right->makeCurrent());
    viewer.loadTestImage();
    EXPECT_EQ(viewer.panX(), 0.0f);
    EXPECT_EQ(viewer.panY(), 0.0f);
    viewer.zoomBy(2.0f - viewer.zoom());
    ASSERT_FLOAT_EQ(viewer.zoom(), 2.0f);
    viewer.panBy(10, 10);
    EXPECT_FLOAT_EQ(viewer.panX(), 5.0f);
    EXPECT_FLOAT_EQ(viewer.panY(), -5.0f);
}

TEST_F(TwoPanes, ResizingRefitsButKeepsThePan)
{
    loadRedGreenStrip();
    viewer.zoomBy(3.0f);
    viewer.panBy(7, -3);
    const float panX = viewer.panX();
    const float panY = viewer.panY();
    left->resize(kLeftWidth, kPaneHeight / 2);
    EXPECT_EQ(viewer.viewportWidth(), kLeftWidth);
    EXPECT_FLOAT_EQ(viewer.zoom(), viewer.fitZoom());
    EXPECT_FLOAT_EQ(viewer.fitZoom(), std::min(kLeftWidth / 64.0f, kPaneHeight / 2.0f / 16.0f));
    EXPECT_EQ(viewer.panX(), panX);
    EXPECT_EQ(viewer.panY(), panY);
}

TEST_F(TwoPanes, HalfViewsMeetAtTheEdgeThePanesShare)
{
    loadRedGreenStrip();
    // Fit in the 160 x 40 right pane: zoom 2.5, so the strip is 160 pixels wide.
    ASSERT_FLOAT_EQ(viewer.zoom(), 2.5f);

    // Each pane by its own width, not by the width of the pane resized last:
    // the 100-pixel left pane ends on the strip's middle, its red half
    // covering columns 20 to 99 and black before.
    left->setViewMode(ViewLeftHalf);
    EXPECT_EQ(pixelAt(left, 10, 20).r, 0);
    EXPECT_EQ(pixelAt(left, 10, 20).g, 0);
    EXPECT_EQ(pixelAt(left, 25, 20).r, 65535);
    EXPECT_EQ(pixelAt(left, 97, 20).r, 65535);
    // The last column blends in a little green, no more: the seam is the middle.
    EXPECT_GT(pixelAt(left, 99, 20).r, pixelAt(left, 99, 20).g);

    // The right pane starts on it: green from column 0 to 79, black after.
    right->setViewMode(ViewRightHalf);
    EXPECT_GT(pixelAt(right, 0, 20).g, pixelAt(right, 0, 20).r);
    EXPECT_EQ(pixelAt(right, 2, 20).g, 65535);
    EXPECT_EQ(pixelAt(right, 75, 20).g, 65535);
    EXPECT_EQ(pixelAt(right, 120, 20).g, 0);

    right->setViewMode(ViewWhole);
    EXPECT_EQ(pixelAt(right, 20, 20).r, 65535);
    EXPECT_EQ(pixelAt(right, 140, 20).g, 65535);
}

// The whole view centres every pane on the width the zoom was fitted to, the
// right pane's here, so that both show each texel at the same place.
TEST_F(TwoPanes, WholeViewCentresBothPanesOnTheFittedWidth)
{
    loadRedGreenStrip();
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane == left ? "left" : "right");
        EXPECT_EQ(pixelAt(pane, 2, 20).r, 65535);
        EXPECT_EQ(pixelAt(pane, 77, 20).r, 65535);
        EXPECT_GT(pixelAt(pane, 79, 20).r, pixelAt(pane, 79, 20).g);
        EXPECT_GT(pixelAt(pane, 80, 20).g, pixelAt(pane, 80, 20).r);
        EXPECT_EQ(pixelAt(pane, 82, 20).g, 65535);
    }
}

TEST_F(TwoPanes, ObjectsMadeInOneContextAreDrawnByTheOther)
{
    ASSERT_TRUE(right->makeCurrent());
    viewer.loadTestImage();
    ASSERT_TRUE(viewer.hasImage());
    // The left pane never saw the upload; it can only show the ramp if the
    // two contexts share their textures.
    int width = 0;
    int height = 0;
    const auto pixels = readPane(left, &viewer, width, height);
    ASSERT_FALSE(pixels.empty());
    // The picture is centred on the right pane's width, the one fitted to.
    const auto column = redColumn(pixels, width, height, kRightWidth / 2);
    EXPECT_LT(column.front(), column.back());
    EXPECT_LT(column.front(), 65535 / 10);  // the ramp's first row is 0.05
}

TEST_F(TwoPanes, SetViewModeAloneDrawsNothing)
{
    loadRedGreenStrip();
    QTest::qWait(50);
    right->render();
    int width = 0;
    int height = 0;
    const auto before = grabPaneWindow(right, width, height);
    right->setViewMode(ViewRightHalf);
    QTest::qWait(50);
    const auto after = grabPaneWindow(right, width, height);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before[std::size_t(20) * width + 20].r, after[std::size_t(20) * width + 20].r);
    right->render();
    const auto redrawn = grabPaneWindow(right, width, height);
    EXPECT_NE(before[std::size_t(20) * width + 20].r, redrawn[std::size_t(20) * width + 20].r);
}

TEST_F(TwoPanes, RefusedUploadsKeepThePreviousPicture)
{
    loadRedGreenStrip();
    const GLuint texture = viewer.texture();
    const float zoom = viewer.zoom();
    const float pixel[] = {0, 0, 1, 1};
    ASSERT_TRUE(right->makeCurrent());
    EXPECT_FALSE(viewer.setImage(1, 1, nullptr, GL_RGBA, GL_FLOAT));
    EXPECT_FALSE(viewer.setImage(0, 1, pixel, GL_RGBA, GL_FLOAT));
    EXPECT_FALSE(viewer.setImage(1 << 20, 1, pixel, GL_RGBA, GL_FLOAT));  // beyond any driver's limit
    EXPECT_EQ(viewer.texture(), texture);
    EXPECT_EQ(viewer.zoom(), zoom);
    EXPECT_EQ(pixelAt(right, 20, 20).r, 65535);
}

// An upload the driver fails (here: from a pixel buffer far too small for
// the picture, as an upload fails for want of graphics memory) is said so,
// and the picture, its zoom and pan stay, whichever way the upload went:
// into the texture of the same size, into storage made ahead, or fresh.
TEST_F(TwoPanes, UploadsTheDriverFailsKeepThePreviousPictureAndSaySo)
{
    const struct {
        const char *way;
        int width, height;
        bool prepared;
    } cases[] = {{"same size", 64, 16, false}, {"storage made ahead", 8, 4, true}, {"fresh", 8, 4, false}};
    const std::vector<float> blue(64 * 16 * 4, 1.0f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        loadRedGreenStrip();
        ASSERT_TRUE(right->makeCurrent());
        viewer.panBy(3, 0);
        const GLuint texture = viewer.texture();
        const float zoom = viewer.zoom();
        const float panX = viewer.panX();
        const unsigned taken = viewer.imagesTaken();
        if (c.prepared) {
            ASSERT_TRUE(viewer.prepareStorage(c.width, c.height));
        }
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, 4, nullptr, GL_STATIC_DRAW);
        // With a buffer bound the pointer is an offset into it.
        EXPECT_FALSE(viewer.setImage(c.width, c.height, reinterpret_cast<const void *>(16), GL_RGBA, GL_FLOAT));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the failure's error was left behind";
        EXPECT_EQ(viewer.texture(), texture);
        EXPECT_EQ(viewer.textureWidth(), 64);
        EXPECT_EQ(viewer.imagesTaken(), taken);
        EXPECT_EQ(viewer.zoom(), zoom);
        EXPECT_EQ(viewer.panX(), panX);
        EXPECT_EQ(viewer.preparedTexture(), zpvViewer::kNoTexture);
        EXPECT_EQ(pixelAt(right, 20, 20).r, 65535);
        // And the next upload goes through.
        ASSERT_TRUE(right->makeCurrent());
        EXPECT_TRUE(viewer.setImage(64, 16, blue.data(), GL_RGBA, GL_FLOAT));
        EXPECT_EQ(viewer.imagesTaken(), taken + 1);
    }
}

// Sharp, and while the codes are on texels, every magnified texel is a flat
// square of its own value, up to the picture's edges: no blend with its
// neighbours, nor with a border. Neither, and texels blend.
TEST_F(TwoPanes, SharpTexelsAreFlatSquares)
{
    const float reds[] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::vector<float> pixels;
    for (float red : reds)
        pixels.insert(pixels.end(), {red, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(right->makeCurrent());
    ASSERT_TRUE(viewer.setImage(4, 1, pixels.data(), GL_RGBA, GL_FLOAT));
    const struct {
        bool sharp, values;
        float zoom;
    } cases[] = {{true, false, 7.3f}, {true, false, 12.0f}, {false, true, 12.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        viewer.setSharpTexels(c.sharp);
        viewer.setTexelValues(c.values);
        viewer.setZoom(c.zoom);
        for (zpvGLWidget *pane : {left, right}) {
            int width = 0;
            int height = 0;
            const auto shown = readPane(pane, &viewer, width, height);
            const PlacedTexture placed = viewer.placedIn(pane->deviceSize().width(), pane->viewMode());
            std::optional<std::uint16_t> seen[4];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::optional<TexelPosition> texel = texelAtPixel(placed, {x, y});
                    if (!texel)
                        continue;
                    const std::uint16_t red = shown[std::size_t(y) * width + x].r;
                    if (!seen[texel->x])
                        seen[texel->x] = red;
                    ASSERT_EQ(red, *seen[texel->x]) << "pixel " << x << " " << y << " of texel " << texel->x;
                }
            for (int texel = 0; texel < 4; ++texel) {
                ASSERT_TRUE(seen[texel]) << "texel " << texel << " not shown";
                EXPECT_NEAR(*seen[texel] / 65535.0, reds[texel], 0.003) << "texel " << texel;
            }
        }
    }
    viewer.setSharpTexels(false);
    viewer.setTexelValues(false);
    int width = 0;
    int height = 0;
    const auto blended = readPane(right, &viewer, width, height);
    const PlacedTexture placed = viewer.placedIn(right->deviceSize().width(), right->viewMode());
    const PanePixel first = pixelShowingTexel(placed, {0, 0});
    const PanePixel second = pixelShowingTexel(placed, {1, 0});
    EXPECT_NE(blended[std::size_t(first.y) * width + first.x + 5].r, blended[std::size_t(first.y) * width + first.x].r)
        << "off, texel 0 is one flat square";
    EXPECT_GT(second.x, first.x);
}

// Storage made ahead for a picture of another size leaves the picture on the
// screen as it is, in both panes, until the picture of that size comes, and
// then holds that picture alone.
TEST_F(TwoPanes, StorageMadeAheadTakesThePictureOfItsSize)
{
    loadRedGreenStrip();
    const GLuint shown = viewer.texture();
    ASSERT_TRUE(right->makeCurrent());
    ASSERT_FALSE(viewer.prepareStorage(64, 16)) << "the texture has that size already";
    ASSERT_TRUE(viewer.prepareStorage(8, 4));
    const GLuint prepared = viewer.preparedTexture();
    ASSERT_TRUE(viewer.prepareStorage(8, 4));
    EXPECT_EQ(viewer.preparedTexture(), prepared) << "made once for a size";
    EXPECT_EQ(viewer.texture(), shown);
    EXPECT_EQ(viewer.textureWidth(), 64);
    for (zpvGLWidget *pane : {left, right})
        EXPECT_EQ(pixelAt(pane, 20, 20).r, 65535);

    std::vector<float> blue;
    for (int i = 0; i < 8 * 4; ++i)
        blue.insert(blue.end(), {0.0f, 0.0f, 1.0f, 1.0f});
    viewer.setImage(8, 4, blue.data(), GL_RGBA, GL_FLOAT);
    EXPECT_EQ(viewer.texture(), prepared);
    EXPECT_EQ(viewer.preparedTexture(), zpvViewer::kNoTexture);
    EXPECT_EQ(viewer.textureWidth(), 8);
    EXPECT_EQ(viewer.textureHeight(), 4);
    EXPECT_FALSE(glIsTexture(shown)) << "the old picture's storage is let go";
    for (zpvGLWidget *pane : {left, right}) {
        const Rgba16 centre = pixelAt(pane, pane == left ? kLeftWidth / 2 : kRightWidth / 2, 20);
        EXPECT_EQ(centre.b, 65535);
        EXPECT_EQ(centre.r, 0);
    }
}

// Storage made for a picture that does not come goes with the next picture,
// whatever its size, and none is made that the driver could not hold.
TEST_F(TwoPanes, StorageMadeAheadForAnotherSizeIsLetGo)
{
    loadRedGreenStrip();
    ASSERT_TRUE(right->makeCurrent());
    EXPECT_FALSE(viewer.prepareStorage(1 << 20, 1));
    EXPECT_EQ(viewer.preparedTexture(), zpvViewer::kNoTexture);
    ASSERT_TRUE(viewer.prepareStorage(8, 4));
    const GLuint unused = viewer.preparedTexture();
    ASSERT_TRUE(viewer.prepareStorage(16, 4)) << "a new size replaces the storage made for the last";
    EXPECT_FALSE(glIsTexture(unused));
    const GLuint replaced = viewer.preparedTexture();
    loadRedGreenStrip();
    EXPECT_EQ(viewer.preparedTexture(), zpvViewer::kNoTexture);
    EXPECT_FALSE(glIsTexture(replaced));
    EXPECT_EQ(viewer.textureWidth(), 64);
    EXPECT_EQ(pixelAt(right, 20, 20).r, 65535);
}

TEST_F(TwoPanes, OddWidthByteRowsAreNotSheared)
{
    // 3 x 8 RGB bytes, every row red, green, blue: nine bytes a row, so a
    // 4-byte row alignment would shift each row and rotate its colours.
    std::vector<unsigned char> pixels;
    for (int row = 0; row < 8; ++row)
        pixels.insert(pixels.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255});
    ASSERT_TRUE(right->makeCurrent());
    viewer.setImage(3, 8, pixels.data(), GL_RGB, GL_UNSIGNED_BYTE);
    // Fit zoom for 3 x 8 in 160 x 40 is 5: the image is 15 x 40, centred at x 80.
    int width = 0;
    int height = 0;
    const auto shown = readPane(right, &viewer, width, height);
    for (int y : {10, 20, 30}) {
        const Rgba16 red = shown[std::size_t(y) * width + 74];
        const Rgba16 green = shown[std::size_t(y) * width + 80];
        const Rgba16 blue = shown[std::size_t(y) * width + 85];
        // Linear filtering blends neighbours a little; the colour must still be plain.
        EXPECT_GT(red.r, 50000) << "row " << y;
        EXPECT_GT(green.g, 50000) << "row " << y;
        EXPECT_GT(blue.b, 50000) << "row " << y;
        EXPECT_LT(red.b + green.r + blue.g, 3000) << "row " << y;
    }
}

} // namespace
