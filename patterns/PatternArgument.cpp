/*
 * Turns a command-line pattern name with optional arguments into a checked TestPattern, or into an
 * error sentence. The text is split at its first colon; the fixed patterns go straight to their
 * builders, while a ramp starts from the full ramp's values and has them overwritten by its
 * comma-separated items. Defaults that depend on other keys are worked out only after the last
 * item. The parsers here check form, and patternProblem then judges whether the numbers fit
 * together, so ranges are not tested twice.
 */
#include "PatternArgument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

const char *const kNames = "full-ramp, narrow-ramp, channel-ramps, 8-against-10 and ramp";

bool parseWholeNumber(const std::string &text, int &value)
{
    // Admitting digits only also shuts out signs and leading blanks, which strtol would accept:
    // "-5", "+5" and " 5" all fail.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtol sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // call's. The INT_MAX test is needed where long is wider than int.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Splits at the first x, so "1024x128" gives 1024 and 128, while "1x2x3" fails because "2x3" is
// not all digits. The width may already be written when the height fails; parsePatternArgument
// then drops the whole ramp.
bool parseSize(const std::string &text, int &width, int &height)
{
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseWholeNumber(text.substr(0, x), width)
        && parseWholeNumber(text.substr(x + 1), height);
}

bool parseChannels(const std::string &text, unsigned &channels)
{
    unsigned parsed = 0;
    for (const char c : text) {
        const unsigned bit = c == 'r' ? kRampRed : c == 'g' ? kRampGreen : c == 'b' ? kRampBlue : 0u;
        // A letter may appear once: "bg" and "gb" mean the same, but "rr" is refused.
        if (bit == 0 || (parsed & bit))
            return false;
        parsed |= bit;
    }
    channels = parsed;
    return parsed != 0;
}

// One KEY=VALUE of a ramp's arguments into `ramp`; `given` collects the
// keys seen, so that defaults can follow what was given.
bool applyRampArgument(const std::string &item, RampSpec &ramp, std::string &given, std::string &error)
{
    const std::size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    bool ok = false;
    if (key == "start")
        ok = parseWholeNumber(value, ramp.startCode);
    else if (key == "end")
        ok = parseWholeNumber(value, ramp.endCode);
    else if (key == "steps")
        ok = parseWholeNumber(value, ramp.steps);
    else if (key == "bits")
        ok = parseWholeNumber(value, ramp.bits);
    else if (key == "orientation") {
        ok = value == "horizontal" || value == "vertical";
        ramp.orientation = value == "vertical" ? RampOrientation::Vertical : RampOrientation::Horizontal;
    } else if (key == "channels")
        ok = parseChannels(value, ramp.channels);
    else if (key == "size")
        ok = parseSize(value, ramp.width, ramp.height);
    else {
        error = "ramp has no argument \"" + key + "\"; it takes start, end, steps, bits, orientation, channels and size.";
        return false;
    }
    if (!ok || equals == std::string::npos) {
        error = "ramp: \"" + item + "\" is no value for " + key + ".";
        return false;
    }
    // The blank ends the key for the lookup in parseRamp. No accepted key ends with another one,
    // so searching for "end " finds that key alone. A key given twice is accepted, and its last
    // value stands.
    given += key + ' ';
    return true;
}

bool parseRamp(const std::string &arguments, RampSpec &ramp, std::string &error)
{
    std::string given;
    std::istringstream items(arguments);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (!applyRampArgument(item, ramp, given, error))
            return false;
    }
    // getline yields no empty item after a final comma, so "start=1," would pass the loop
    // unnoticed. An empty item in the middle does reach applyRampArgument and fails there as an
    // unknown key.
    if (!arguments.empty() && arguments.back() == ',') {
        error = "ramp: an argument is missing after the last comma.";
        return false;
    }
    const auto wasGiven = [&given](const char *key) { return given.find(std::string(key) + ' ') != std::string::npos; };
    // The end must be settled before the steps, which are counted from it. With bits=8 alone, the
    // end becomes 255 and the steps 256. A depth out of range is not shifted by; patternProblem
    // reports it.
    if (!wasGiven("end") && ramp.bits >= kMinPatternBits && ramp.bits <= kMaxPatternBits)
        ramp.endCode = (1 << ramp.bits) - 1;
    if (!wasGiven("steps")) {
        const int codes = std::abs(ramp.endCode - ramp.startCode) + 1;
        const int length = ramp.orientation == RampOrientation::Horizontal ? ramp.width : ramp.height;
        // More steps than texels along the ramp would be refused later, so the default is capped:
        // 256 codes on a vertical ramp 128 texels high give 128 steps.
        ramp.steps = codes < length ? codes : length;
    }
    return true;
}

} // namespace

bool parsePatternArgument(const std::string &text, TestPattern &pattern, std::string &error)
{
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const bool hasArguments = colon != std::string::npos;
    const std::string arguments = hasArguments ? text.substr(colon + 1) : std::string();
    TestPattern made;
    if (name == "full-ramp" || name == "channel-ramps" || name == "8-against-10") {
        if (hasArguments) {
            error = name + " takes no arguments.";
            return false;
        }
        made = name == "full-ramp" ? fullRamp() : name == "channel-ramps" ? channelRamps() : eightAgainstTen();
    } else if (name == "narrow-ramp") {
        int start = kDefaultNarrowRampStart;
        if (hasArguments && !parseWholeNumber(arguments, start)) {
            error = "narrow-ramp takes a start code, a whole number, not \"" + arguments + "\".";
            return false;
        }
        made = narrowRamp(start);
    } else if (name == "ramp") {
        made = customRamp(fullRamp().ramp);
        if (!parseRamp(arguments, made.ramp, error))
            return false;
    } else {
        error = "There is no pattern \"" + name + "\"; the patterns are " + kNames + ".";
        return false;
    }
    // Catches what the form checks let through, such as a narrow ramp whose start is a valid
    // number but whose last code lies above 1023.
    const std::string problem = patternProblem(made);
    if (!problem.empty()) {
        error = name + ": " + problem;
        return false;
    }
    pattern = made;
    return true;
}

std::string patternArgumentHelp()
{
    return "full-ramp            every 10-bit code once, 0 to 1023 from left to right\n"
           "narrow-ramp[:START]  16 consecutive 10-bit codes from START (512)\n"
           "channel-ramps        full ramps in red, green and blue, one above the other\n"
           "8-against-10         bands of one full ramp at 10 and at 8 bits by turns\n"
           "ramp[:KEY=VALUE,...] start=0, end=1023, steps (one per code), bits=10,\n"
           "                     orientation=horizontal|vertical, channels=rgb\n"
           "                     (any of r, g, b), size=1024x128";
}
