// The threshold-scale program on real panes: the deep-colour pane where the
// display has one (read back at its 10 bits), and the 8-bit pane beside it,
// which makes the shared program current in its own context.
#include "BlockImage.h"
#include "PanePair.h"
#include "PaneProbe.h"
#include "TestDisplay.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPaneWidth = 128;
constexpr int kPaneHeight = 48;

// The viewer is declared ahead of the panes because members are destroyed in reverse order: the
// widgets, which were initialised with a pointer to this viewer, go first.
class ThresholdScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the left pane asks for 10 bits, and only on a display of depth 30. The last check
        // in this function holds it to that, so a fallback to 8 bits cannot pass for a deep-colour
        // run.
        const bool deep = testDisplayDepth() == 30;
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {kPaneWidth, kPaneWidth, kPaneHeight, deep}));
        // The grey quad needs no program; the first picture builds it, and
        // every case below goes through that.
        ASSERT_FALSE(viewer.shaderReady());
        // glReadPixels returns 1 for alpha when the buffer stores none, so blocks whose alpha is
        // 0, 1/3 or 2/3 could not match.
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            const PaneBits bits = paneBits(pane);
            ASSERT_GT(bits.alpha, 0) << "alpha cannot be checked without an alpha channel";
        }
        ASSERT_EQ(paneBits(panes.left).red, deep ? 10 : 8);
    }

    zpvViewer viewer;
    PanePair panes;
};

struct ScaleCase {
    const char *what;
    float scale;
    float threshold;
    BlockColours expected;
};

// Each colour component is compared with the threshold on its own, and alpha stays as it was. With
// scale 0.5 and threshold 0.5, block 0 goes from (0.25, 0.5, 0.75, 1) to (0.25, 0.25, 0.375, 1).
// The red of 1.5 in block 1 must come out as 0.75; clamped to 1 before the shader, it would give
// 0.5.
TEST_F(ThresholdScale, ScalesTheComponentsAtOrAboveTheThreshold)
{
    // These alphas fall on exact levels of a channel with an even number of bits: a third is 1 of
    // 3 in two bits, 85 of 255 in eight and 341 of 1023 in ten.
    constexpr float kThird = 1.0f / 3.0f;
    constexpr float kTwoThirds = 2.0f / 3.0f;
    // kBlocks: (0.25, 0.5, 0.75, 1), (1.5, 0.125, 0.4375, 0),
    //          (0, 0.0625, 1, 1/3), (0.3125, 0.625, 0.875, 2/3).
    const ScaleCase cases[] = {
        {"the initial pair shows the texture", 1.0f, 0.0f, kBlocks},
        {"scale 1 ignores the threshold", 1.0f, 0.5f, kBlocks},
        {"threshold 0 scales every component",
         0.5f, 0.0f,
         {{{0.125f, 0.25f, 0.375f, 1.0f},
           {0.75f, 0.0625f, 0.21875f, 0.0f},
           {0.0f, 0.03125f, 0.5f, kThird},
           {0.15625f, 0.3125f, 0.4375f, kTwoThirds}}}},
        {"a component equal to the threshold is scaled",
         0.5f, 0.5f,
         {{{0.25f, 0.25f, 0.375f, 1.0f},
           {0.75f, 0.125f, 0.4375f, 0.0f},
           {0.0f, 0.0625f, 0.5f, kThird},
           {0.3125f, 0.3125f, 0.4375f, kTwoThirds}}}},
        {"a component just below the threshold is left alone",
         0.5f, 0.5001f,
         {{{0.25f, 0.5f, 0.375f, 1.0f},
           {0.75f, 0.125f, 0.4375f, 0.0f},
           {0.0f, 0.0625f, 0.5f, kThird},
           {0.3125f, 0.3125f, 0.4375f, kTwoThirds}}}},
        {"scale 0 blacks out what is at or above the threshold",
         0.0f, 0.5f,
         {{{0.25f, 0.0f, 0.0f, 1.0f},
           {0.0f, 0.125f, 0.4375f, 0.0f},
           {0.0f, 0.0625f, 0.0f, kThird},
           {0.3125f, 0.0f, 0.0f, kTwoThirds}}}},
        {"scale 0 with threshold 0 blacks out everything but alpha",
         0.0f, 0.0f,
         {{{0.0f, 0.0f, 0.0f, 1.0f},
           {0.0f, 0.0f, 0.0f, 0.0f},
           {0.0f, 0.0f, 0.0f, kThird},
           {0.0f, 0.0f, 0.0f, kTwoThirds}}}},
        {"a scale above 1 brightens and the buffer clamps",
         2.0f, 0.25f,
         {{{0.5f, 1.0f, 1.0f, 1.0f},
           {1.0f, 0.125f, 0.875f, 0.0f},
           {0.0f, 0.0625f, 1.0f, kThird},
           {0.625f, 1.0f, 1.0f, kTwoThirds}}}},
        {"values above 1.0 reach the shader unclamped",
         0.5f, 1.0f,
         {{{0.25f, 0.5f, 0.75f, 1.0f},
           {0.75f, 0.125f, 0.4375f, 0.0f},
           {0.0f, 0.0625f, 0.5f, kThird},
           {0.3125f, 0.625f, 0.875f, kTwoThirds}}}},
    };
    // The image is loaded once, through the right pane. From here on only the scale and threshold
    // change, so a pair left over from the previous case shows up as a wrong colour.
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    for (const ScaleCase &c : cases) {
        viewer.setScale(c.scale, c.threshold);
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            // The two panes can differ in depth, so each is judged by its own channel sizes.
            const PaneBits bits = paneBits(pane);
            const auto seen = readBlockCentres(pane, viewer);
            for (int block = 0; block < kBlockCount; ++block)
                EXPECT_TRUE(showsColour(seen[std::size_t(block)], c.expected[std::size_t(block)], bits))
                    << c.what << ": scale " << c.scale << ", threshold " << c.threshold << ", block "
                    << block << ", " << (pane == panes.left ? "left" : "right") << " pane";
        }
    }
}

// The panes draw one after the other through one program object shared by
// their contexts; a new pair must reach both, not only the one that drew first.
TEST_F(ThresholdScale, BothPanesFollowAChangeWhicheverDrawsFirst)
{
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    // The first two steps draw the left pane first, the last two the right one. The scale differs
    // from step to step, so a stale value is visible: a pane still at 0.5 in the second step would
    // show red 0.125 instead of 0.5.
    const struct {
        float scale;
        zpvGLWidget *first;
        zpvGLWidget *second;
    } steps[] = {
        {0.5f, panes.left, panes.right},
        {2.0f, panes.left, panes.right},
        {0.0f, panes.right, panes.left},
        {0.5f, panes.right, panes.left},
    };
    for (const auto &step : steps) {
        viewer.setScale(step.scale, 0.0f);
        // Block 0 under threshold 0: all three colours scale and alpha stays 1. At scale 2 blue
        // comes to 1.5, which a normalised buffer can only store as 1.
        const Colour expected = {0.25f * step.scale, 0.5f * step.scale, 0.75f * step.scale, 1.0f};
        for (zpvGLWidget *pane : {step.first, step.second})
            EXPECT_TRUE(showsColour(readBlockCentres(pane, viewer)[0], expected, paneBits(pane)))
                << "scale " << step.scale << ", " << (pane == panes.left ? "left" : "right") << " pane drawn "
                << (pane == step.first ? "first" : "second");
    }
}

TEST_F(ThresholdScale, SetScaleAloneDrawsNothingAndTheNextDrawShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    // Let the paints that showing the panes queued run first, so that from
    // here on only the test draws.
    QTest::qWait(100);
    // Reads what is on the window without drawing, unlike readPane, which would draw the new scale
    // itself and defeat the test. Column width / 8 is the middle of the leftmost quarter, 16 of
    // 128 pixels.
    const auto shownAtBlockZero = [](zpvGLWidget *pane) {
        int width = 0;
        int height = 0;
        const auto pixels = grabPaneWindow(pane, width, height);
        return pixels.empty() ? Rgba16{} : pixels[std::size_t(height / 2) * width + width / 8];
    };
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        // The previous pane's round ends at scale 0, so the starting pair has to be set again.
        viewer.setScale(1.0f, 0.0f);
        pane->render();
        const Rgba16 before = shownAtBlockZero(pane);
        const char *name = pane == panes.left ? "left pane" : "right pane";
        EXPECT_NEAR(before.r, 0.25 * 65535, 0.01 * 65535) << name;

        viewer.setScale(0.0f, 0.0f);
        // Runs the event loop, so that a repaint queued by setScale would get its chance to change
        // the window. The pixel must then be exactly the one seen before.
        QTest::qWait(50);
        EXPECT_EQ(shownAtBlockZero(pane).r, before.r) << name;

        pane->render();
        EXPECT_EQ(shownAtBlockZero(pane).r, 0) << name;
    }
}

TEST_F(ThresholdScale, BeforeAnyImageScaleAndThresholdChangeNothing)
{
    // The grey quad is drawn without the program, so each pair must leave every pixel as it was at
    // scale 1.
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        viewer.setScale(1.0f, 0.0f);
        int width = 0;
        int height = 0;
        const auto grey = readPane(pane, &viewer, width, height);
        ASSERT_FALSE(grey.empty());
        // The grey quad, a shallow ramp around mid grey.
        const auto column = redColumn(grey, width, height, width / 2);
        EXPECT_NEAR(column[2], 0.4961 * 65535, 0.01 * 65535);
        EXPECT_NEAR(column[std::size_t(height) - 3], 0.5118 * 65535, 0.01 * 65535);

        // Each pair would show if it were applied: the first blacks out, the second saturates, and
        // the third halves the whole ramp, since even its dark end near 0.496 lies above 0.49.
        const struct {
            float scale, threshold;
        } pairs[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.5f, 0.49f}};
        for (const auto &pair : pairs) {
            viewer.setScale(pair.scale, pair.threshold);
            const auto shown = readPane(pane, &viewer, width, height);
            ASSERT_EQ(shown.size(), grey.size());
            // Counted rather than checked one by one, so a failure prints one line instead of up
            // to 6144, one for each pixel of a 128 x 48 pane.
            std::size_t differing = 0;
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].r != grey[i].r || shown[i].g != grey[i].g || shown[i].b != grey[i].b
                    || shown[i].a != grey[i].a)
                    ++differing;
            EXPECT_EQ(differing, 0u) << "scale " << pair.scale << ", threshold " << pair.threshold;
        }
    }
}

} // namespace
