/*
 * Decides from what two panes got and showed whether the left one really displays 10 bits.
 * shortfall looks for the first reason against it; depthVerdict turns an empty reason into exit
 * code 0 and any other into 1, and puts a line for each pane before the verdict. windowSystemName
 * shortens a longer window system name to the form used in those lines.
 */
#include "DepthVerdict.h"

namespace {

std::string paneLine(const char *side, const DepthCheckPane &pane)
{
    // Gives lines such as "left X11 GLX 10 10 10 2 bits: narrow ramp 16 of 16 codes".
    const std::string system = pane.windowSystem.empty() ? std::string("no context") : pane.windowSystem;
    return std::string(side) + " " + system + " " + std::to_string(pane.redBits) + " "
         + std::to_string(pane.greenBits) + " " + std::to_string(pane.blueBits) + " "
         + std::to_string(pane.alphaBits) + " bits: narrow ramp " + std::to_string(pane.codesShown) + " of "
         + std::to_string(kDepthCheckCodes) + " codes\n";
}

bool tenBitConfig(const DepthCheckPane &pane)
{
    // Alpha is not asked for, so 10, 10, 10 with 2 bits of alpha passes.
    return pane.redBits >= 10 && pane.greenBits >= 10 && pane.blueBits >= 10;
}

// Why the left pane does not prove 10 bits, or empty when it does.
std::string shortfall(const DepthCheckPane &left, const DepthCheckPane &right)
{
    const std::string shown = std::to_string(left.codesShown) + " of " + std::to_string(kDepthCheckCodes);
    // The order matters, as only the first reason is told: a pane without a context has 0 bits by
    // default and would otherwise be blamed on its config.
    if (left.windowSystem.empty())
        return "the left pane shows nothing: it got no GL context";
    if (!tenBitConfig(left))
        return "the left pane shows " + std::to_string(left.greenBits) + " bits: no 10-bit config";
    if (left.codesShown < kDepthCheckCodes)
        return "the left pane shows " + shown + " codes: fewer than 10 bits reach the screen";
    if (right.windowSystem.empty())
        return "the right pane shows nothing to compare with: it got no GL context";
    // 4 or 5 codes pass; from 6 on the right pane is no contrast to the left.
    if (right.codesShown > kDepthCheckMostEightBitCodes)
        return "the right pane shows " + std::to_string(right.codesShown) + " of "
             + std::to_string(kDepthCheckCodes) + " codes: it is no 8-bit pane to compare with";
    return std::string();
}

} // namespace

DepthVerdict depthVerdict(const DepthCheckPane &left, const DepthCheckPane &right)
{
    DepthVerdict verdict;
    const std::string why = shortfall(left, right);
    verdict.exitCode = why.empty() ? 0 : 1;
    verdict.text = paneLine("left", left) + paneLine("right", right) + "verdict: "
                 + (why.empty() ? std::string("the left pane shows 10 bits") : why) + "\n";
    return verdict;
}

std::string windowSystemName(const std::string &aboutName)
{
    // "X11, GLX 1.4" and "Wayland, EGL 1.5": the system, then the binding
    // before its version.
    const std::size_t comma = aboutName.find(", ");
    if (comma == std::string::npos)
        return aboutName;
    const std::string binding = aboutName.substr(comma + 2);
    // For "X11, GLX 1.4" the binding part is "GLX 1.4", cut at its space to give "X11 GLX". A
    // binding without a version is kept whole.
    return aboutName.substr(0, comma) + " " + binding.substr(0, binding.find(' '));
}
