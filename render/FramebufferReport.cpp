/*
 * Builds a plain-text comparison of two panes, laid out in columns by padding with spaces. rows
 * turns both sets of facts into finished strings, and framebufferReport measures them, pads them
 * and appends the shared-objects line, the warnings and a wrapped closing note. Nothing here
 * queries GL or the window system, so the text is only as current as the facts passed in.
 */
#include "FramebufferReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

struct Row {
    std::string label;
    std::string left;
    std::string right;
};

std::string channels(int r, int g, int b, int a)
{
    return std::to_string(r) + "/" + std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(a);
}

std::string depthAndBuffering(int depth, bool doubleBuffer)
{
    return std::to_string(depth) + ", " + (doubleBuffer ? "double" : "single");
}

std::string hex(unsigned long value)
{
    char text[32];
    // The longest 64-bit value takes 19 characters with the prefix and the terminator, well within
    // the buffer.
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// Shortest form and always a full stop, whatever the locale: 1.25, 2.
std::string decimal(double value)
{
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string deviceSize(const SurfaceFacts &p)
{
    return std::to_string(p.deviceWidth) + " x " + std::to_string(p.deviceHeight) + " (scale "
         + decimal(p.deviceScale) + ")";
}

// Facts read from a context mean nothing without one, so a pane lacking it shows a dash instead of
// default zeros. The asked-for rows bypass this, because a request exists either way.
std::string obtained(const SurfaceFacts &pane, const std::string &value)
{
    return pane.hasContext ? value : "-";
}

std::vector<Row> rows(const SurfaceFacts &l, const SurfaceFacts &r)
{
    const auto askedChannels = [](const SurfaceFacts &p) {
        return channels(p.asked.redBits, p.asked.greenBits, p.asked.blueBits, p.asked.alphaBits);
    };
    const auto gotChannels = [](const SurfaceFacts &p) {
        const GlContextFacts &o = p.obtained;
        return obtained(p, channels(o.redBits, o.greenBits, o.blueBits, o.alphaBits));
    };
    const auto gotDepth = [](const SurfaceFacts &p) {
        return obtained(p, depthAndBuffering(p.obtained.depthBits, p.obtained.doubleBuffer));
    };
    const auto config = [](const SurfaceFacts &p) {
        const std::string id = hex(static_cast<unsigned long>(p.configId));
        // Depth 0 means there is no visual, so the visual id is left out rather than printed as
        // 0x0.
        if (p.visualDepth == 0)
            return obtained(p, id + " / no visual");
        return obtained(p, id + " / " + hex(p.visualId) + " (depth " + std::to_string(p.visualDepth) + ")");
    };
    const auto interval = [](const SurfaceFacts &p) {
        // Zero is a real interval and is printed as 0; only negative values count as unknown.
        return obtained(p, p.swapInterval < 0 ? "unknown" : std::to_string(p.swapInterval));
    };
    // The order matters to the insertion after the table: index 6 is the swap interval, so the
    // buffer format row lands between it and the config row. A row added or removed above that
    // point means changing the index too. One pane with a format is enough to bring the row in;
    // the other pane's cell may then be empty.
    std::vector<Row> table = {
        {"Window system, API", obtained(l, l.windowSystem), obtained(r, r.windowSystem)},
        {"Asked R/G/B/A", askedChannels(l), askedChannels(r)},
        {"Asked depth, buffers", depthAndBuffering(l.asked.depthBits, l.asked.doubleBuffer),
         depthAndBuffering(r.asked.depthBits, r.asked.doubleBuffer)},
        {"Obtained R/G/B/A", gotChannels(l), gotChannels(r)},
        {"Obtained depth, buffers", gotDepth(l), gotDepth(r)},
        {"Config / visual", config(l), config(r)},
        {"Swap interval", interval(l), interval(r)},
        {"Size in device pixels", obtained(l, deviceSize(l)), obtained(r, deviceSize(r))},
        {"GL vendor", obtained(l, l.obtained.vendor), obtained(r, r.obtained.vendor)},
        {"GL renderer", obtained(l, l.obtained.renderer), obtained(r, r.obtained.renderer)},
        {"GL version", obtained(l, l.obtained.version), obtained(r, r.obtained.version)},
        {"GLSL version", obtained(l, l.obtained.shadingLanguage), obtained(r, r.obtained.shadingLanguage)},
    };
    // A compositor is handed buffers in a named format; an X server is not.
    if (!l.bufferFormat.empty() || !r.bufferFormat.empty())
        table.insert(table.begin() + 6, {"Buffer format", obtained(l, l.bufferFormat), obtained(r, r.bufferFormat)});
    return table;
}

std::string padded(const std::string &text, std::size_t width)
{
    // Text already at or beyond the width is returned whole, never cut. The comparison comes first
    // because the subtraction is unsigned and would wrap to a huge count.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Appends up to two warnings for one pane, or a single one when there is no context, since the
// comparison below would then run on default values.
void warnAbout(std::string &out, const char *pane, const SurfaceFacts &p)
{
    if (!p.hasContext) {
        out += std::string("Warning: the ") + pane + " pane has no GL context and shows nothing.\n";
        return;
    }
    if (!p.hasRenderer)
        out += std::string("Warning: the ") + pane + " pane has no renderer and shows nothing.\n";
    const GlContextFacts &o = p.obtained;
    const PixelFormatRequest &a = p.asked;
    // Any difference counts, deeper as well as shallower. Alpha is printed but does not trigger a
    // warning by itself: asking for 8/8/8/0 and getting 8/8/8/8 stays silent.
    if (o.redBits != a.redBits || o.greenBits != a.greenBits || o.blueBits != a.blueBits)
        out += std::string("Warning: the ") + pane + " pane asked for " + channels(a.redBits, a.greenBits, a.blueBits, a.alphaBits)
             + " and got " + channels(o.redBits, o.greenBits, o.blueBits, o.alphaBits) + ".\n";
}

// Breaks prose at word boundaries: the report is shown preformatted.
std::string wrapped(const std::string &text, std::size_t width)
{
    // Fills each line greedily. With width 5, "aa bb cc" puts "aa bb" on the first line, as 2 + 1
    // + 2 just fits, and "cc" on the next. A word longer than the width gets a line of its own,
    // unbroken.
    std::string out;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += "\n";
            lineLength = 0;
        } else if (lineLength > 0) {
            out += " ";
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        // Steps over the space; after the last word this goes past the end of the text and stops
        // the loop.
        start = end + 1;
    }
    return out;
}

} // namespace

std::string framebufferReport(const std::string &programLine, const SurfaceFacts &left,
                              const SurfaceFacts &right, bool objectsShared)
{
    const std::vector<Row> table = rows(left, right);
    std::size_t labelWidth = 0;
    // The heading is not among the rows, so its width is the starting minimum. "Objects shared" is
    // also printed outside the table, but is shorter than several labels there and needs no such
    // care.
    std::size_t leftWidth = std::string("Left pane").size();
    for (const Row &row : table) {
        labelWidth = std::max(labelWidth, row.label.size());
        leftWidth = std::max(leftWidth, row.left.size());
    }
    // Two extra spaces keep the widest cell apart from the next column. The right column comes
    // last and needs no width.
    labelWidth += 2;
    leftWidth += 2;

    std::string out = programLine + "\n\n";
    out += padded("", labelWidth) + padded("Left pane", leftWidth) + "Right pane\n";
    for (const Row &row : table)
        out += padded(row.label, labelWidth) + padded(row.left, leftWidth) + row.right + "\n";
    out += padded("Objects shared", labelWidth) + (objectsShared ? "yes" : "no") + "\n\n";

    // Collected separately so that the blank line after the warnings appears only when there are
    // some.
    std::string warnings;
    warnAbout(warnings, "left", left);
    warnAbout(warnings, "right", right);
    if (!warnings.empty())
        out += warnings + "\n";
    out += wrapped("The bits that reach the panel (cable, monitor) cannot be read from here. "
                   "The 512 x 512 test ramp is the check: at 10 bits every row below white has "
                   "its own level, at 8 bits neighbouring rows pair up.",
                   72);
    return out;
}
