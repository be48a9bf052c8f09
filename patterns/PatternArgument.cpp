/*
 * Turns the NAME[:ARGS] text of the command line into a TestPattern, or into a sentence saying why
 * it cannot. parsePatternArgument splits the text at the first colon and picks the pattern; for
 * "ramp", parseRamp walks the comma-separated items, applyRampArgument stores each one, and the
 * defaults that depend on other keys are filled in last. Numbers are bounded by readNumber before
 * any arithmetic uses them. Whatever is built must then pass patternProblem before it reaches the
 * caller's pattern.
 */
#include "PatternArgument.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Only worded here for the error message; the names themselves are compared in
// parsePatternArgument, so a new pattern has to be added in both places.
const char *const kNames = "full-ramp, narrow-ramp, channel-ramps, 8-against-10 and ramp";
// The top 10-bit code; patternProblem says how far below it the 16 bands must start.
constexpr long long kNarrowRampMostStart = 1023;

// Kept as three outcomes because callers word "not a number" and "too large" differently.
enum class Number { NotANumber, OutOfRange, InRange };

// A whole number of digits alone, read into a type far wider than any
// argument needs and held to `most` before anything adds or multiplies with
// it: only then is it narrowed to an int, in which every sum and product of
// such values fits.
Number readNumber(const std::string &text, long long most, int &value)
{
    // Signs, spaces and decimal points are refused too, so "-1" and "+5" are no numbers. Refusing
    // empty text also keeps size() - 1 below from wrapping round.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Number::NotANumber;
    // Leading zeros do not count as digits: "007" starts at index 2. In "0000" no other digit is
    // found, and the min falls back to index 3, leaving one "0" to parse.
    const std::size_t firstDigit = std::min(text.find_first_not_of('0'), text.size() - 1);
    // More digits than a long long holds is out of range, however it reads.
    if (text.size() - firstDigit > 18)
        return Number::OutOfRange;
    // At most 18 digits are left, which a long long holds, so strtoll cannot overflow here.
    const long long parsed = std::strtoll(text.c_str() + firstDigit, nullptr, 10);
    if (parsed > most)
        return Number::OutOfRange;
    // The only write to `value`: on the other two outcomes it keeps what the caller had in it.
    value = static_cast<int>(parsed);
    return Number::InRange;
}

// The most each number may be, and what the user is told beyond it.
struct NumberBound {
    long long most;
    const char *range;
};
// The bound is that of the deepest ramp, not of the chosen depth, since bits may come later in the
// list than start or end.
const NumberBound kCodeBound{(1LL << kMaxPatternBits) - 1, "codes run from 0 to 65535 at most (at 16 bits)"};
const NumberBound kStepsBound{kMaxPatternSide, "a ramp has at most 16384 steps"};
// Only the upper end is enforced while reading: bits=0 gets through, and parseRamp has to allow
// for it.
const NumberBound kBitsBound{kMaxPatternBits, "the bit depth must be from 1 to 16"};
const NumberBound kSideBound{kMaxPatternSide, "the size must be at most 16384 x 16384"};
static_assert(kMaxPatternBits == 16 && kMaxPatternSide == 16384, "the bounds' words name these limits");

// One number of a ramp's KEY=VALUE; false with `error` set when it is none
// or out of range.
bool readRampNumber(const std::string &item, const std::string &text, const NumberBound &bound, int &value,
                    std::string &error)
{
    switch (readNumber(text, bound.most, value)) {
    case Number::InRange:
        return true;
    case Number::OutOfRange:
        error = "ramp: " + item + " is out of range; " + bound.range + ".";
        return false;
    case Number::NotANumber:
        break;
    }
    // The key is cut back out of the item, so steps=abc gives: "steps=abc" is no value for steps.
    error = "ramp: \"" + item + "\" is no value for " + item.substr(0, item.find('=')) + ".";
    return false;
}

bool readSize(const std::string &item, const std::string &text, int &width, int &height, std::string &error)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        error = "ramp: \"" + item + "\" is no value for size.";
        return false;
    }
    // Splitting at the first x leaves "200x3" as the height of 100x200x3, which then fails as a
    // number. The height is not read once the width has failed, so the error speaks of the first
    // bad side.
    return readRampNumber(item, text.substr(0, x), kSideBound, width, error)
        && readRampNumber(item, text.substr(x + 1), kSideBound, height, error);
}

bool parseChannels(const std::string &text, unsigned &channels)
{
    unsigned parsed = 0;
    for (const char c : text) {
        // Letters may come in any order but only once: "br" gives 4 | 1 = 5, while "rr" fails on
        // the bit already set. Empty text ends with no bit and fails as well.
        const unsigned bit = c == 'r' ? kRampRed : c == 'g' ? kRampGreen : c == 'b' ? kRampBlue : 0u;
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
    // Without an equals sign the whole item becomes the key, so "start" is reported as lacking a
    // value and "foo" as an unknown argument. An empty item, as between two commas, is an unknown
    // key too.
    const std::string key = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    const bool known = key == "start" || key == "end" || key == "steps" || key == "bits" || key == "orientation"
                    || key == "channels" || key == "size";
    if (!known) {
        error = "ramp has no argument \"" + key + "\"; it takes start, end, steps, bits, orientation, channels and size.";
        return false;
    }
    const auto noValue = [&] {
        error = "ramp: \"" + item + "\" is no value for " + key + ".";
        return false;
    };
    if (equals == std::string::npos)
        return noValue();
    bool ok = true;
    if (key == "start")
        ok = readRampNumber(item, value, kCodeBound, ramp.startCode, error);
    else if (key == "end")
        ok = readRampNumber(item, value, kCodeBound, ramp.endCode, error);
    else if (key == "steps")
        ok = readRampNumber(item, value, kStepsBound, ramp.steps, error);
    else if (key == "bits")
        ok = readRampNumber(item, value, kBitsBound, ramp.bits, error);
    else if (key == "size")
        ok = readSize(item, value, ramp.width, ramp.height, error);
    else if (key == "orientation") {
        if (value != "horizontal" && value != "vertical")
            return noValue();
        ramp.orientation = value == "vertical" ? RampOrientation::Vertical : RampOrientation::Horizontal;
    } else if (!parseChannels(value, ramp.channels))
        return noValue();
    if (!ok)
        return false;
    // Noted only once the value has been accepted. A key given twice is no error; the later value
    // overwrites the earlier.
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
    // getline yields no empty item after a final comma, so "bits=8," would otherwise pass as a
    // single argument.
    if (!arguments.empty() && arguments.back() == ',') {
        error = "ramp: an argument is missing after the last comma.";
        return false;
    }
    const auto wasGiven = [&given](const char *key) { return given.find(std::string(key) + ' ') != std::string::npos; };
    // Done after all items are read, so that the order of bits and the other keys does not matter:
    // bits=8 gives 255. The range check keeps the shift within the supported depths.
    if (!wasGiven("end") && ramp.bits >= kMinPatternBits && ramp.bits <= kMaxPatternBits)
        ramp.endCode = (1 << ramp.bits) - 1;
    if (!wasGiven("steps")) {
        // Needs the final endCode. From 0 to 255 there are 256 codes, which fit a width of 1024 as
        // 256 steps; 4096 codes would be held to 1024, one texel a step. abs lets a ramp run
        // downwards.
        const int codes = std::abs(ramp.endCode - ramp.startCode) + 1;  // both codes within 16 bits
        const int length = ramp.orientation == RampOrientation::Horizontal ? ramp.width : ramp.height;
        ramp.steps = codes < length ? codes : length;
    }
    return true;
}

} // namespace

bool parsePatternArgument(const std::string &text, TestPattern &pattern, std::string &error)
{
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    // Kept apart from the arguments being empty: "full-ramp:" is refused for its colon and
    // "narrow-ramp:" for lacking a number, whereas "ramp:" simply takes every default.
    const bool hasArguments = colon != std::string::npos;
    const std::string arguments = hasArguments ? text.substr(colon + 1) : std::string();
    // Built aside, since parseRamp may fail with some keys already stored; the caller's pattern is
    // assigned only at the very end.
    TestPattern made;
    if (name == "full-ramp" || name == "channel-ramps" || name == "8-against-10") {
        if (hasArguments) {
            error = name + " takes no arguments.";
            return false;
        }
        made = name == "full-ramp" ? fullRamp() : name == "channel-ramps" ? channelRamps() : eightAgainstTen();
    } else if (name == "narrow-ramp") {
        int start = kDefaultNarrowRampStart;
        const Number read = hasArguments ? readNumber(arguments, kNarrowRampMostStart, start) : Number::InRange;
        if (read == Number::NotANumber) {
            error = "narrow-ramp takes a start code, a whole number, not \"" + arguments + "\".";
            return false;
        }
        if (read == Number::OutOfRange) {
            error = "narrow-ramp: the start code " + arguments + " is beyond the 10-bit codes, 0 to 1023.";
            return false;
        }
        made = narrowRamp(start);
    } else if (name == "ramp") {
        // The full ramp supplies the value of each key the user leaves out.
        made = customRamp(fullRamp().ramp);
        if (!parseRamp(arguments, made.ramp, error))
            return false;
    } else {
        error = "There is no pattern \"" + name + "\"; the patterns are " + kNames + ".";
        return false;
    }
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
    // The defaults are typed out in this text, so a change to kDefaultNarrowRampStart or to the
    // full ramp does not show here by itself.
    return "full-ramp            every 10-bit code once, 0 to 1023 from left to right\n"
           "narrow-ramp[:START]  16 consecutive 10-bit codes from START (512)\n"
           "channel-ramps        full ramps in red, green and blue, one above the other\n"
           "8-against-10         bands of one full ramp at 10 and at 8 bits by turns\n"
           "ramp[:KEY=VALUE,...] start=0, end=1023, steps (one per code), bits=10,\n"
           "                     orientation=horizontal|vertical, channels=rgb\n"
           "                     (any of r, g, b), size=1024x128";
}
