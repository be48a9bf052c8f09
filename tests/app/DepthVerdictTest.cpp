// The depth check's lines and verdict for what the panes can show, the cases
// no test server gives included.
#include "DepthVerdict.h"

#include <gtest/gtest.h>

namespace {

// One depth serves red, green and blue, with alpha apart: pane(10, 2, 16) is printed as "10 10 10
// 2 bits: narrow ramp 16 of 16 codes".
DepthCheckPane pane(int bits, int alpha, int codes)
{
    return {"X11 GLX", bits, bits, bits, alpha, codes};
}

TEST(DepthVerdict, EachCaseSaysWhatWasSeen)
{
    // Exit code 0 needs both panes to fit: a 10-bit left pane that shows only 4 codes fails, and
    // so does a right pane that shows all 16, while 5 on the right still passes. A
    // default-constructed pane is one that got no GL context.
    const struct {
        DepthCheckPane left;
        DepthCheckPane right;
        int exitCode;
        const char *verdict;
    } cases[] = {
        {pane(10, 2, 16), pane(8, 8, 4), 0, "verdict: the left pane shows 10 bits\n"},
        {pane(10, 2, 16), pane(8, 8, 5), 0, "verdict: the left pane shows 10 bits\n"},
        {pane(8, 8, 4), pane(8, 8, 4), 1, "verdict: the left pane shows 8 bits: no 10-bit config\n"},
        {pane(10, 2, 4), pane(8, 8, 4), 1,
         "verdict: the left pane shows 4 of 16 codes: fewer than 10 bits reach the screen\n"},
        {pane(10, 2, 16), pane(8, 8, 16), 1,
         "verdict: the right pane shows 16 of 16 codes: it is no 8-bit pane to compare with\n"},
        {DepthCheckPane{}, pane(8, 8, 4), 1, "verdict: the left pane shows nothing: it got no GL context\n"},
        {pane(10, 2, 16), DepthCheckPane{}, 1,
         "verdict: the right pane shows nothing to compare with: it got no GL context\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verdict);
        const DepthVerdict verdict = depthVerdict(c.left, c.right);
        EXPECT_EQ(verdict.exitCode, c.exitCode);
        // Cuts off the lines for the two panes; since the rest is compared to its end, nothing may
        // follow the verdict's newline.
        const std::size_t last = verdict.text.rfind("verdict: ");
        // Stops here because substr would throw when given npos.
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(verdict.text.substr(last), c.verdict);
    }
    // The whole text once, pane lines included: a pane without a context still gets its line, with
    // zeros.
    EXPECT_EQ(depthVerdict(pane(10, 2, 16), DepthCheckPane{}).text,
              "left X11 GLX 10 10 10 2 bits: narrow ramp 16 of 16 codes\n"
              "right no context 0 0 0 0 bits: narrow ramp 0 of 16 codes\n"
              "verdict: the right pane shows nothing to compare with: it got no GL context\n");
}

TEST(DepthVerdict, WindowSystemsAreNamedWithoutTheirVersions)
{
    // The comma goes along with the version, and a name that has no version loses just the comma.
    EXPECT_EQ(windowSystemName("X11, GLX 1.4"), "X11 GLX");
    EXPECT_EQ(windowSystemName("Wayland, EGL 1.5"), "Wayland EGL");
    EXPECT_EQ(windowSystemName("Wayland, EGL"), "Wayland EGL");
}

} // namespace
