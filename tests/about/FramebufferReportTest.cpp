/*
 * Checks the text report on the two panes' framebuffers without any window or GL context. Each
 * test fills in SurfaceFacts by hand, passes a left and a right set to framebufferReport and
 * searches the returned string. pane() supplies a complete set in good order, and the tests then
 * change just the fields they are about. Most expected pieces include the spaces between the
 * columns, so a changed label or padding fails like a wrong value does. Whatever else the report
 * says, it must end with the same closing remark.
 */
#include "FramebufferReport.h"

#include <gtest/gtest.h>

namespace {

// Equal arguments give a pane that got what it asked for. pane(10, 8) asks for 10/10/10/2 and gets
// 8/8/8/8, which calls for a warning.
SurfaceFacts pane(int askedBits, int gotBits)
{
    SurfaceFacts f;
    f.asked = pixelFormatFor(askedBits);
    f.hasContext = true;
    f.hasRenderer = true;
    f.obtained.redBits = f.obtained.greenBits = f.obtained.blueBits = gotBits;
    // Both layouts fill 32 bits: 3 * 10 + 2 and 4 * 8.
    f.obtained.alphaBits = gotBits == 10 ? 2 : 8;
    f.obtained.depthBits = 24;
    f.obtained.doubleBuffer = true;
    f.obtained.vendor = "Vendor";
    f.obtained.renderer = "Renderer";
    f.obtained.version = "2.1";
    f.obtained.shadingLanguage = "1.20";
    f.windowSystem = "X11, GLX 1.4";
    f.configId = 0x1a3;
    f.visualId = 0x21;
    // The 10-bit visual's depth counts colour alone, 3 * 10 = 30; the other one's 32 includes
    // alpha.
    f.visualDepth = gotBits == 10 ? 30 : 32;
    f.swapInterval = 1;
    return f;
}

// There is no newline after the last line, as the tests compare this with the very end of the
// report.
const char *const kClosingLine =
    "The bits that reach the panel (cable, monitor) cannot be read from here.\n"
    "The 512 x 512 test ramp is the check: at 10 bits every row below white\n"
    "has its own level, at 8 bits neighbouring rows pair up.";

TEST(FramebufferReport, LaysOutBothPanesSideBySide)
{
    SurfaceFacts left = pane(10, 10);
    SurfaceFacts right = pane(8, 8);
    left.deviceWidth = right.deviceWidth = 738;
    left.deviceHeight = right.deviceHeight = 1102;
    // A whole and a fractional scale show that the number is printed without needless zeros:
    // "scale 2", "scale 1.25".
    left.deviceScale = 2.0;
    right.deviceScale = 1.25;
    const std::string text = framebufferReport("Veltra Corvane 1.2.3", left, right, true);
    // Searching backwards from position 0 can match at the start alone, so this means "begins
    // with".
    EXPECT_EQ(text.rfind("Veltra Corvane 1.2.3\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("Left pane"), std::string::npos);
    EXPECT_NE(text.find("Asked R/G/B/A            10/10/10/2               8/8/8/8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Obtained R/G/B/A         10/10/10/2               8/8/8/8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Obtained depth, buffers  24, double               24, double\n"), std::string::npos);
    // The widest left value sets the column: "0x1a3 / 0x21 (depth 30)" has 23 characters, and two
    // spaces make 25. That is why the 10 characters of "10/10/10/2" are followed by 15 spaces
    // above.
    EXPECT_NE(text.find("Config / visual          0x1a3 / 0x21 (depth 30)  0x1a3 / 0x21 (depth 32)\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Window system, API       X11, GLX 1.4             X11, GLX 1.4\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Buffer format"), std::string::npos) << text;
    EXPECT_NE(text.find("Swap interval            1"), std::string::npos);
    EXPECT_NE(text.find("Size in device pixels    738 x 1102 (scale 2)     738 x 1102 (scale 1.25)\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("GLSL version             1.20"), std::string::npos);
    EXPECT_NE(text.find("Objects shared           yes\n"), std::string::npos);
    EXPECT_EQ(text.find("Warning"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::string(kClosingLine).size()), kClosingLine);
}

// A Wayland surface has a config but no visual, and the compositor is
// handed buffers in a named format.
TEST(FramebufferReport, NamesTheWaylandBufferFormatInPlaceOfAVisual)
{
    // Starts from the X11 pane and clears the visual; an id of 0 is what the report prints as "no
    // visual".
    const auto wayland = [](int bits, const char *format) {
        SurfaceFacts f = pane(bits, bits);
        f.windowSystem = "Wayland, EGL 1.5";
        f.visualId = 0;
        f.visualDepth = 0;
        f.bufferFormat = format;
        f.swapInterval = 0;
        return f;
    };
    const std::string text =
        framebufferReport("Veltra Corvane", wayland(10, "AR30 or AB30"), wayland(8, "AR24"), true);
    // The widest left value is now "0x1a3 / no visual" with 17 characters, so the right column
    // starts after 19 instead of 25.
    for (const char *line : {"Window system, API       Wayland, EGL 1.5   Wayland, EGL 1.5\n",
                             "Config / visual          0x1a3 / no visual  0x1a3 / no visual\n",
                             "Buffer format            AR30 or AB30       AR24\n",
                             "Swap interval            0                  0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The loop has found both labels, so this compares real positions.
    EXPECT_LT(text.find("Config / visual"), text.find("Buffer format"));
    EXPECT_EQ(text.substr(text.size() - std::string(kClosingLine).size()), kClosingLine);
}

TEST(FramebufferReport, WarnsAboutEveryPaneThatFellShort)
{
    // Each case spoils one thing in otherwise good panes; the small lambdas are called on the spot
    // to change a single field. Without a context the obtained values are expected as "-".
    const struct {
        const char *what;
        SurfaceFacts left, right;
        bool shared;
        std::vector<std::string> expected;
    } cases[] = {
        {"10 asked, 8 obtained", pane(10, 8), pane(8, 8), true,
         {"Warning: the left pane asked for 10/10/10/2 and got 8/8/8/8.\n"}},
        {"8 asked, 10 obtained", pane(10, 10), pane(8, 10), true,
         {"Warning: the right pane asked for 8/8/8/8 and got 10/10/10/2.\n"}},
        {"no context", [] { SurfaceFacts f = pane(10, 10); f.hasContext = false; return f; }(), pane(8, 8), false,
         {"Warning: the left pane has no GL context and shows nothing.\n", "Objects shared           no\n",
          "Obtained R/G/B/A         -"}},
        {"no renderer", pane(10, 10), [] { SurfaceFacts f = pane(8, 8); f.hasRenderer = false; return f; }(), true,
         {"Warning: the right pane has no renderer and shows nothing.\n"}},
        {"interval unknown", pane(10, 10), [] { SurfaceFacts f = pane(8, 8); f.swapInterval = -1; return f; }(), true,
         {"Swap interval            1                        unknown\n"}},
    };
    for (const auto &c : cases) {
        const std::string text = framebufferReport("Veltra Corvane", c.left, c.right, c.shared);
        for (const std::string &line : c.expected)
            EXPECT_NE(text.find(line), std::string::npos) << c.what << ":\n" << text;
        EXPECT_EQ(text.substr(text.size() - std::string(kClosingLine).size()), kClosingLine) << c.what;
    }
}

} // namespace
