// Exposure, transfer and channel on real panes, read back at each pane's own
// depth: the same arithmetic in both, after the threshold and scale, and
// with everything off, the very values the panes showed before there were
// any controls.
#include "BlockImage.h"
#include "DisplayControls.h"
#include "PanePair.h"
#include "PaneProbe.h"
#include "TestDisplay.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The pane must hold a whole row: the longest here, 16 blocks of 8, is 128 image pixels wide and
// fits up to zoom 2.
constexpr int kPaneWidth = 256;
constexpr int kPaneHeight = 48;

// Linear near black and a power curve above, so 0.5 becomes about 0.735 while 0 and 1 stay as they
// are.
double srgbEncoded(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

std::size_t differingPixels(const std::vector<Rgba16> &a, const std::vector<Rgba16> &b)
{
    // Images of different size count as wholly different, so an empty read can't pass for an
    // unchanged picture.
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    // A pixel adds one, however many of its channels differ.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a;
    return differing;
}

std::vector<Colour> greys(int count, const std::function<float(int)> &value)
{
    std::vector<Colour> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({value(i), value(i), value(i), 1.0f});
    return colours;
}

// One viewer feeds both panes. The image is loaded in the right pane's context and then read from
// each pane, so every check also shows that the left pane draws the same thing.
class DisplayControlsOnPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool deep = testDisplayDepth() == 30;
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {kPaneWidth, kPaneWidth, kPaneHeight, deep}));
        // The program is prepared in a current context, so this has to come first.
        ASSERT_TRUE(panes.right->makeCurrent());
        ASSERT_TRUE(viewer.prepareProgram());
        // Confirms that the pane really got the depth asked for; otherwise the deep run would
        // silently test 8 bits.
        ASSERT_EQ(paneBits(panes.left).red, deep ? 10 : 8);
    }

    // Every block's red, green and blue must be within one code of
    // `expected` of the block's value, clamped as the framebuffer does.
    void expectWithinOneCode(const std::vector<Colour> &blocks, const std::function<double(double)> &expected,
                             const char *what)
    {
        ASSERT_NO_FATAL_FAILURE(loadBlocks(viewer, panes.right, blocks));
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            // The highest code of the pane, 255 or 1023. Multiplying by it turns both the expected
            // value and the 16-bit reading into the pane's own codes. A value of 0.5 at 8 bits
            // wants 127.5, so codes 127 and 128 pass.
            const int top = (1 << paneBits(pane).red) - 1;
            const auto seen = readBlockCentres(pane, viewer, static_cast<int>(blocks.size()));
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                const double want = std::clamp(expected(blocks[i].r), 0.0, 1.0) * top;
                for (const std::uint16_t got : {seen[i].r, seen[i].g, seen[i].b})
                    EXPECT_LE(std::abs(got / 65535.0 * top - want), 1.0)
                        << what << ", value " << blocks[i].r << ", " << (pane == panes.left ? "left" : "right")
                        << " pane: code " << got / 65535.0 * top << ", not " << want;
            }
        }
    }

    void setControls(const std::function<void(DisplayControls &)> &edit)
    {
        // Each call starts from default controls, so what an earlier call switched on is dropped
        // unless `edit` sets it again.
        DisplayControls controls;
        edit(controls);
        viewer.setDisplayControls(controls);
    }

    // Declared before the panes, so it is destroyed after them.
    zpvViewer viewer;
    PanePair panes;
};

TEST_F(DisplayControlsOnPanes, ExposureMultipliesLinearValuesByTwoToTheStops)
{
    // 0 to 15/32, exact in half precision, so that two stops up stay below 2.
    const auto blocks = greys(16, [](int i) { return i / 32.0f; });
    // One stop up takes the brightest block from 15/32 to 15/16, so nothing is clamped and every
    // block tests the multiplication. At -2.5 stops the factor is about 0.177.
    for (const float stops : {1.0f, -1.0f, 0.5f, -2.5f}) {
        setControls([stops](DisplayControls &c) { c.setExposure(stops); });
        const std::string what = "exposure " + std::to_string(stops);
        expectWithinOneCode(blocks, [stops](double v) { return v * std::exp2(stops); }, what.c_str());
    }
}

TEST_F(DisplayControlsOnPanes, TransfersFollowTheirFormulasAtSixteenValues)
{
    // Sixteen even steps that include both ends, 0 and 1, which either transfer must leave in
    // place.
    const auto blocks = greys(16, [](int i) { return i / 15.0f; });
    setControls([](DisplayControls &c) { c.transfer = DisplayTransfer::Srgb; });
    expectWithinOneCode(blocks, srgbEncoded, "sRGB");
    // This replaces the sRGB setting instead of adding to it, so each formula is tested alone.
    setControls([](DisplayControls &c) { c.transfer = DisplayTransfer::Gamma22; });
    expectWithinOneCode(blocks, [](double v) { return std::pow(v, 1.0 / 2.2); }, "gamma 2.2");
}

TEST_F(DisplayControlsOnPanes, EachChannelShowsExactlyThatChannelAsGrey)
{
    // kBlocks: (0.25, 0.5, 0.75, 1), (1.5, 0.125, 0.4375, 0),
    //          (0, 0.0625, 1, 1/3), (0.3125, 0.625, 0.875, 2/3).
    const struct {
        DisplayChannel channel;
        // The expected grey comes from the unclamped colour. For block 1 the luminance is about
        // 0.440 with red at 1.5; clamping red to 1 beforehand would give about 0.334.
        std::function<float(const Colour &)> grey;
    } cases[] = {
        {DisplayChannel::Red, [](const Colour &c) { return c.r; }},
        {DisplayChannel::Green, [](const Colour &c) { return c.g; }},
        {DisplayChannel::Blue, [](const Colour &c) { return c.b; }},
        {DisplayChannel::Alpha, [](const Colour &c) { return c.a; }},
        {DisplayChannel::Luminance, [](const Colour &c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }},
    };
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    for (const auto &c : cases) {
        setControls([&c](DisplayControls &controls) { controls.channel = c.channel; });
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            const auto seen = readBlockCentres(pane, viewer);
            for (int block = 0; block < kBlockCount; ++block) {
                const Colour &texel = kBlocks[std::size_t(block)];
                const float grey = c.grey(texel);
                // Alpha must remain the texel's own whichever channel is shown, even when alpha
                // itself is the grey.
                EXPECT_TRUE(showsColour(seen[std::size_t(block)], {grey, grey, grey, texel.a}, paneBits(pane)))
                    << displayControlsSummary(viewer.displayControls()) << ", block " << block << ", "
                    << (pane == panes.left ? "left" : "right") << " pane";
            }
        }
    }
}

// Exposure, then the channel, then the transfer, all after the threshold and
// scale: each order gives a different picture here.
TEST_F(DisplayControlsOnPanes, ControlsApplyInTheirOrderAfterTheThresholdAndScale)
{
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    viewer.setScale(0.5f, 0.3f);
    setControls([](DisplayControls &c) {
        c.setExposure(1.0f);
        c.channel = DisplayChannel::Green;
        c.transfer = DisplayTransfer::Srgb;
    });
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        const auto seen = readBlockCentres(pane, viewer);
        for (int block = 0; block < kBlockCount; ++block) {
            const float green = kBlocks[std::size_t(block)].g;
            // Block 0 has green 0.5, which reaches the threshold and is halved to 0.25; one stop
            // up gives 0.5, and sRGB about 0.735. Block 1 has 0.125, below the threshold, so it is
            // only doubled to 0.25 and becomes about 0.537.
            const float scaled = green >= 0.3f ? green * 0.5f : green;
            const double top = (1 << paneBits(pane).red) - 1;
            const double grey = srgbEncoded(std::min(1.0, 2.0 * scaled)) * top;
            const Rgba16 &got = seen[std::size_t(block)];
            for (const std::uint16_t channel : {got.r, got.g, got.b})
                EXPECT_LE(std::abs(channel / 65535.0 * top - grey), 1.0)
                    << "block " << block << ", " << (pane == panes.left ? "left" : "right") << " pane";
        }
    }
}

// Off, the controls leave the panes bit for bit as they were before any was
// on, and those are the block colours rounded once to each pane's depth.
TEST_F(DisplayControlsOnPanes, AllOffLeavesThePanesBitForBitAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(loadBlockImage(viewer, panes.right));
    // The first pair changes no value, and the second scales only components of at least 0.3, so
    // the controls are shown to be neutral with and without scaling.
    const struct {
        float scale, threshold;
    } pairs[] = {{1.0f, 0.0f}, {0.5f, 0.3f}};
    for (const auto &pair : pairs) {
        viewer.setScale(pair.scale, pair.threshold);
        // The reference picture below is meaningful only if no control is on yet.
        ASSERT_TRUE(viewer.displayControls().allOff());
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            const char *name = pane == panes.left ? "left pane" : "right pane";
            const PaneBits bits = paneBits(pane);
            int width = 0;
            int height = 0;
            const std::vector<Rgba16> before = readPane(pane, &viewer, width, height);
            ASSERT_FALSE(before.empty());
            const auto centres = readBlockCentres(pane, viewer);
            for (int block = 0; block < kBlockCount; ++block) {
                const Colour &c = kBlocks[std::size_t(block)];
                // Rounds to the pane's code first and then widens that code to 16 bits, as the
                // reading is. With the second pair, 0.75 becomes 0.375, at 8 bits 95.625, so code
                // 96 and a reading of 24672.
                const auto exact = [&](float v, int channelBits) {
                    const float scaled = v >= pair.threshold ? v * pair.scale : v;
                    const double top = (1 << channelBits) - 1;
                    return static_cast<std::uint16_t>(
                        std::lround(std::lround(std::clamp(double(scaled), 0.0, 1.0) * top) * 65535.0 / top));
                };
                const Rgba16 &seen = centres[std::size_t(block)];
                EXPECT_EQ(seen.r, exact(c.r, bits.red)) << name << ", block " << block;
                EXPECT_EQ(seen.g, exact(c.g, bits.green)) << name << ", block " << block;
                EXPECT_EQ(seen.b, exact(c.b, bits.blue)) << name << ", block " << block;
            }

            // Each control is switched on by itself and must change the picture; without that, the
            // final comparison would prove nothing about switching it off.
            for (const auto &on : std::vector<std::function<void(DisplayControls &)>>{
                     [](DisplayControls &c) { c.setExposure(2.0f); },
                     [](DisplayControls &c) { c.transfer = DisplayTransfer::Gamma22; },
                     [](DisplayControls &c) { c.channel = DisplayChannel::Luminance; }}) {
                setControls(on);
                EXPECT_GT(differingPixels(readPane(pane, &viewer, width, height), before), 0u)
                    << name << ": the control did nothing";
            }
            // An empty edit installs the defaults, all off. It also restores the state that the
            // next pane's reference and the next pair's allOff() check rely on.
            setControls([](DisplayControls &) {});
            EXPECT_EQ(differingPixels(readPane(pane, &viewer, width, height), before), 0u) << name << ", scale " << pair.scale << ", threshold " << pair.threshold;
        }
    }
}

} // namespace
