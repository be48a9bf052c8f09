// The patterns as the panes show them at zoom 1, read back from each pane's
// framebuffer at its own depth: every texel's code must arrive exactly,
// rounded once to the pane's depth and nowhere else.
#include "HalfValue.h"
#include "PanePair.h"
#include "PaneProbe.h"
#include "PicturePlacement.h"
#include "TestDisplay.h"
#include "TestPattern.h"
#include "ViewMode.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// Narrow enough for zoom 1 to be no closer than the fit of the narrow ramp,
// wide enough to show all its bands at once, and tall enough for the
// channel ramps.
constexpr int kPaneWidth = 500;
constexpr int kPaneHeight = 200;

int maxCode(int bits)
{
    return (1 << bits) - 1;
}

// A code of `bits` as a framebuffer of `paneBits` stores it.
int requantised(int code, int bits, int paneBits)
{
    return static_cast<int>(std::lround(static_cast<double>(code) * maxCode(paneBits) / maxCode(bits)));
}

class PatternDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        deep = testDisplayDepth() == 30;
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {kPaneWidth, kPaneWidth, kPaneHeight, deep}));
        ASSERT_EQ(paneBits(panes.left).red, deep ? 10 : 8);
        ASSERT_EQ(paneBits(panes.right).red, 8);
    }

    void show(const TestPattern &pattern)
    {
        pixels = renderPattern(pattern);
        ASSERT_TRUE(pixels.rgba);
        ASSERT_TRUE(panes.right->makeCurrent());
        viewer.setImage(pixels.width, pixels.height, pixels.rgba.get(), GL_RGBA, GL_HALF_FLOAT);
        ASSERT_TRUE(viewer.hasImage());
        // The zoom moves by a sum; two steps reach 1 exactly.
        for (int i = 0; i < 3 && viewer.zoom() != 1.0f; ++i)
            viewer.zoomBy(1.0f - viewer.zoom());
        ASSERT_EQ(viewer.zoom(), 1.0f);
    }

    // The texel a pane pixel shows at zoom 1, or -1 off the picture.
    struct Texel {
        int x, y;
    };
    Texel texelAt(zpvGLWidget *pane, int x, int y) const
    {
        const PicturePlace place = placePicture(
            {pane->width(), viewer.viewportWidth(), viewer.viewportHeight()}, ViewWhole,
            {viewer.zoom(), viewer.panX(), viewer.panY(), -viewer.quadRight(), viewer.quadTop(), viewer.quadRight(),
             -viewer.quadTop()});
        const int tx = static_cast<int>(std::floor(x + 0.5f - place.left));
        const int ty = static_cast<int>(std::floor(y + 0.5f - place.top));
        const bool inside = tx >= 0 && ty >= 0 && tx < 2 * viewer.quadRight() && ty < 2 * viewer.quadTop();
        return inside ? Texel{tx, ty} : Texel{-1, -1};
    }

    // Checks every pixel of both panes that shows the picture. The texture
    // must hold, in each colour channel, the value `expected` gives for the
    // texel, within the quarter of a 10-bit code a half float may miss by. The pane must show it as its depth rounds it: a
    // value within a quarter code of one of the pane's codes exactly that
    // code, any other one of the two codes around it, as the driver's
    // conversion chooses. Gives the texel columns checked.
    std::set<int> expectCodes(const std::function<double(Texel, int channel)> &expected)
    {
        std::set<int> columns;
        for (zpvGLWidget *pane : {panes.left, panes.right}) {
            const int bits = paneBits(pane).red;
            int width = 0;
            int height = 0;
            const std::vector<Rgba16> shown = readPane(pane, &viewer, width, height);
            EXPECT_FALSE(shown.empty());
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const Texel t = texelAt(pane, x, y);
                    if (t.x < 0)
                        continue;
                    const Rgba16 &p = shown[std::size_t(y) * width + x];
                    const int seen[3] = {p.r, p.g, p.b};
                    for (int c = 0; c < 3; ++c) {
                        const double intended = expected(t, c);
                        const double value = halfValue(
                            pixels.rgba[(std::size_t(t.y) * std::size_t(pixels.width) + std::size_t(t.x)) * 4
                                        + std::size_t(c)]);
                        const double exact = value * maxCode(bits);
                        const int got = requantised(seen[c], 16, bits);
                        const bool held = std::abs(value - intended) * 1023 <= 0.25;
                        const bool asRounded = std::abs(exact - std::round(exact)) <= 0.25
                                             ? got == std::lround(exact)
                                             : got == std::floor(exact) || got == std::ceil(exact);
                        if ((!held || !asRounded) && ++wrong <= 5)
                            ADD_FAILURE() << (pane == panes.left ? "left" : "right") << " pane at " << x << ", " << y
                                          << " (texel " << t.x << ", " << t.y << "), channel " << c << ": texture "
                                          << value << " for " << intended << ", shown as " << got
                                          << " of " << maxCode(bits);
                    }
                    columns.insert(t.x);
                }
            EXPECT_EQ(wrong, 0) << (pane == panes.left ? "left" : "right") << " pane";
        }
        return columns;
    }

    // The distinct codes of the pane's middle row where it shows the picture.
    std::set<int> middleRowCodes(zpvGLWidget *pane)
    {
        int width = 0;
        int height = 0;
        const std::vector<Rgba16> shown = readPane(pane, &viewer, width, height);
        std::set<int> codes;
        for (int x = 0; x < width && !shown.empty(); ++x)
            if (texelAt(pane, x, height / 2).x >= 0)
                codes.insert(requantised(shown[std::size_t(height / 2) * width + x].r, 16, paneBits(pane).red));
        return codes;
    }

    zpvViewer viewer;
    PanePair panes;
    PatternPixels pixels;
    bool deep = false;
};

TEST_F(PatternDisplay, FullRampShowsEveryCodeExactlyPaneByPane)
{
    ASSERT_NO_FATAL_FAILURE(show(fullRamp()));
    const auto grey = [](Texel t, int) { return t.x / 1023.0; };
    std::set<int> columns = expectCodes(grey);
    // From the middle out to either end, most of a pane's width at a time.
    for (const int direction : {1, -1}) {
        float panned = 0.0f;
        while (columns.count(direction > 0 ? 0 : 1023) == 0 && panned < 1024) {
            viewer.panBy(direction * (kPaneWidth - 40), 0);
            panned += kPaneWidth - 40;
            const std::set<int> more = expectCodes(grey);
            columns.insert(more.begin(), more.end());
        }
        viewer.panBy(static_cast<int>(-direction * panned), 0);
    }
    EXPECT_EQ(columns.size(), 1024u);
    EXPECT_EQ(*columns.begin(), 0);
    EXPECT_EQ(*columns.rbegin(), 1023);
}

TEST_F(PatternDisplay, NarrowRampShowsSixteenBandsOnlyInATenBitPane)
{
    ASSERT_NO_FATAL_FAILURE(show(narrowRamp(512)));
    const std::set<int> columns = expectCodes([](Texel t, int) { return (512 + t.x / 32) / 1023.0; });
    EXPECT_GE(columns.size(), std::size_t(kPaneWidth - 2));
    EXPECT_EQ(middleRowCodes(panes.left).size(), deep ? 16u : 4u);
    EXPECT_EQ(middleRowCodes(panes.right), (std::set<int>{128, 129, 130, 131}));
}

TEST_F(PatternDisplay, ChannelRampsLeaveTheOtherChannelsAtZero)
{
    ASSERT_NO_FATAL_FAILURE(show(channelRamps()));
    expectCodes([](Texel t, int channel) { return t.y / 64 == channel ? t.x / 1023.0 : 0.0; });
}

TEST_F(PatternDisplay, EightAgainstTenShowsBothDepthsInTheTenBitPane)
{
    ASSERT_NO_FATAL_FAILURE(show(eightAgainstTen()));
    expectCodes([](Texel t, int) { return (t.y / 32) % 2 == 0 ? t.x / 1023.0 : requantised(t.x, 10, 8) / 255.0; });
}

TEST_F(PatternDisplay, CustomRampOfEightBitsDownThePane)
{
    RampSpec ramp;
    ramp.startCode = 255;
    ramp.endCode = 0;
    ramp.steps = 16;
    ramp.bits = 8;
    ramp.orientation = RampOrientation::Vertical;
    ramp.channels = kRampRed | kRampGreen;
    ramp.width = 512;
    ramp.height = 160;
    ASSERT_NO_FATAL_FAILURE(show(customRamp(ramp)));
    // Ten rows a band, 255 down to 0 in steps of 17, in red and green.
    expectCodes([](Texel t, int channel) {
        return channel == 2 ? 0.0 : (255 - 17 * (t.y / 10)) / 255.0;
    });
}

} // namespace
