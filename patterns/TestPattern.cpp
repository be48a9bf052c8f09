/*
 * Describes test ramps, checks them and renders them as half-float RGBA pixels. The builders only
 * fill in a TestPattern and check nothing; patternProblem is the one judge of whether it can be
 * made. renderPattern asks it first, because the helpers below rely on its limits for their
 * shifts, divisions and indices. Rendering then lists the code for each position along the ramp,
 * lets rowLook choose channels and depth for each row, and turns codes into values through
 * shownValue.
 */
#include "TestPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>
#include <vector>

namespace {

constexpr int kFullRampCodes = 1024;
constexpr int kFullRampHeight = 128;
// Each band of the narrow ramp is this many texels wide: wide enough to see
// and to sample at any zoom.
constexpr int kNarrowBandWidth = 32;
constexpr int kChannelStripeHeight = 64;
constexpr int kBitsBands = 8;
constexpr int kBitsBandHeight = 32;

int maxCode(int bits)
{
    // The shift needs a depth already known to be in range, which is why patternProblem tests the
    // bits before it calls this.
    return (1 << bits) - 1;
}

// The end is inclusive, so there is exactly one step per code. Orientation and channels keep the
// defaults of RampSpec.
RampSpec tenBitRamp(int startCode, int steps, int width, int height)
{
    RampSpec ramp;
    ramp.startCode = startCode;
    ramp.endCode = startCode + steps - 1;
    ramp.steps = steps;
    ramp.bits = 10;
    ramp.width = width;
    ramp.height = height;
    return ramp;
}

// The code of each texel along the ramp: band i of n holds
// start + round(i (end - start) / (n - 1)), and a texel p of L lies in band
// floor(p n / L), so with L a multiple of n every band is equally wide.
std::vector<int> codesAlong(const RampSpec &ramp, int length)
{
    std::vector<int> codes(std::size_t(length), ramp.startCode);
    // Negative for a descending ramp, which works the same way. For codes 0 to 1023 in 3 steps
    // over 6 texels the bands are 0, 0, 1, 1, 2, 2 and the codes 0, 512 and 1023.
    const long long span = ramp.endCode - ramp.startCode;
    for (int p = 0; p < length; ++p) {
        const long long band = static_cast<long long>(p) * ramp.steps / length;
        // A single step would divide by zero; its texels keep the start code the vector was filled
        // with.
        if (ramp.steps > 1)
            codes[std::size_t(p)] = ramp.startCode
                                  + static_cast<int>(std::llround(static_cast<double>(band * span) / (ramp.steps - 1)));
    }
    return codes;
}

Half codeValue(int code, int bits)
{
    // Dividing by the top code rather than the number of codes makes the highest code exactly 1.0
    // at every depth, so bands of different depths share the same black and white.
    return halfFromFloat(static_cast<float>(static_cast<double>(code) / maxCode(bits)));
}

// Which channels row `y` lights, and at what depth its codes are shown.
struct RowLook {
    unsigned channels;
    int shownBits;
};

RowLook rowLook(const TestPattern &pattern, int y)
{
    switch (pattern.kind) {
    case PatternKind::ChannelRamps:
        // Shifting from red relies on the red, green and blue bits being adjacent and in that
        // order. Rows 0 to 63 are red, 64 to 127 green and the rest blue; the cap keeps the shift
        // from passing blue.
        return {kRampRed << std::min(2, y / kChannelStripeHeight), pattern.ramp.bits};
    case PatternKind::EightAgainstTen:
        return {kRampGrey, (y / kBitsBandHeight) % 2 == 0 ? 10 : 8};
    default:
        return {pattern.ramp.channels, pattern.ramp.bits};
    }
}

// A code of `bits`, requantised to `shownBits` and given as a value.
Half shownValue(int code, int bits, int shownBits)
{
    if (shownBits == bits)
        return codeValue(code, bits);
    // Rounds to the nearest code of the shown depth: 10-bit code 514 gives 514 * 255 / 1023 =
    // 128.1, so 128, shown as 128/255.
    const long long requantised = std::llround(static_cast<double>(code) * maxCode(shownBits) / maxCode(bits));
    return codeValue(static_cast<int>(requantised), shownBits);
}

const char *orientationName(RampOrientation orientation)
{
    return orientation == RampOrientation::Horizontal ? "horizontal" : "vertical";
}

std::string channelNames(unsigned channels)
{
    std::string names;
    if (channels & kRampRed)
        names += 'R';
    if (channels & kRampGreen)
        names += 'G';
    if (channels & kRampBlue)
        names += 'B';
    return names;
}

} // namespace

TestPattern fullRamp()
{
    return {PatternKind::FullRamp, tenBitRamp(0, kFullRampCodes, kFullRampCodes, kFullRampHeight)};
}

TestPattern narrowRamp(int startCode)
{
    return {PatternKind::NarrowRamp,
            tenBitRamp(startCode, kNarrowRampBands, kNarrowRampBands * kNarrowBandWidth, kFullRampHeight)};
}

TestPattern channelRamps()
{
    return {PatternKind::ChannelRamps, tenBitRamp(0, kFullRampCodes, kFullRampCodes, 3 * kChannelStripeHeight)};
}

TestPattern eightAgainstTen()
{
    return {PatternKind::EightAgainstTen,
            tenBitRamp(0, kFullRampCodes, kFullRampCodes, kBitsBands * kBitsBandHeight)};
}

TestPattern customRamp(const RampSpec &ramp)
{
    return {PatternKind::Custom, ramp};
}

// Returns an empty string for a pattern that can be rendered, else a sentence about the first
// problem found. The order matters: the code range is computed from the bits, so they are tested
// first.
std::string patternProblem(const TestPattern &pattern)
{
    const RampSpec &r = pattern.ramp;
    std::ostringstream why;
    if (r.bits < kMinPatternBits || r.bits > kMaxPatternBits) {
        why << "The bit depth must be from " << kMinPatternBits << " to " << kMaxPatternBits << ", not " << r.bits
            << ".";
        return why.str();
    }
    const int top = maxCode(r.bits);
    if (r.startCode < 0 || r.startCode > top || r.endCode < 0 || r.endCode > top) {
        why << "At " << r.bits << " bits the codes run from 0 to " << top << "; " << r.startCode << " to "
            << r.endCode << " goes beyond.";
        return why.str();
    }
    // The product is taken in long long so that a large width and height cannot overflow before
    // the comparison.
    if (r.width < 1 || r.height < 1 || r.width > kMaxPatternSide || r.height > kMaxPatternSide
        || static_cast<long long>(r.width) * r.height > kMaxPatternTexels) {
        why << "The size must be from 1 x 1 to " << kMaxPatternSide << " x " << kMaxPatternSide << " with at most "
            << kMaxPatternTexels << " pixels, not " << r.width << " x " << r.height << ".";
        return why.str();
    }
    const int codes = std::abs(r.endCode - r.startCode) + 1;
    const int length = r.orientation == RampOrientation::Horizontal ? r.width : r.height;
    // More steps than codes would repeat a code in neighbouring bands, and more than the length
    // would leave bands without a texel. One step is allowed only when start equals end, since it
    // could never reach a different end.
    if (r.steps < 1 || r.steps > codes || r.steps > length || (r.steps == 1 && codes > 1)) {
        why << "The steps must be from " << (codes > 1 ? 2 : 1) << " to " << std::min(codes, length)
            << " (no more than the codes from start to end, or the pixels along the ramp), not " << r.steps
            << ".";
        return why.str();
    }
    if (r.channels == 0 || (r.channels & ~unsigned(kRampGrey)) != 0)
        return "The ramp needs at least one of the channels R, G and B.";
    return std::string();
}

std::string patternTitle(PatternKind kind)
{
    switch (kind) {
    case PatternKind::FullRamp: return "Full Ramp";
    case PatternKind::NarrowRamp: return "Narrow Ramp";
    case PatternKind::ChannelRamps: return "Red, Green and Blue Ramps";
    case PatternKind::EightAgainstTen: return "8 against 10 bits";
    case PatternKind::Custom: return "Ramp";
    }
    return std::string();
}

std::string patternDescription(const TestPattern &pattern)
{
    const RampSpec &r = pattern.ramp;
    std::ostringstream text;
    text << "Pattern: " << patternTitle(pattern.kind) << "\nCodes: " << r.startCode << " to " << r.endCode << " of "
         << r.bits << " bits, " << r.steps << " steps";
    if (pattern.kind == PatternKind::EightAgainstTen)
        text << ", in bands at 10 and at 8 bits by turns";
    text << "\nOrientation: " << orientationName(r.orientation) << "\nChannels: ";
    // rowLook ignores the ramp's own channels for this kind, so they are not quoted here either.
    if (pattern.kind == PatternKind::ChannelRamps)
        text << "R, G and B, one above the other";
    else
        text << channelNames(r.channels);
    text << "\nSize: " << r.width << " x " << r.height;
    return text.str();
}

// Returns empty pixels both for a pattern patternProblem rejects and when the pixel buffer cannot
// be allocated; width and height are set only once the buffer exists.
PatternPixels renderPattern(const TestPattern &pattern)
{
    PatternPixels out;
    if (!patternProblem(pattern).empty())
        return out;
    const RampSpec &r = pattern.ramp;
    const std::size_t rowHalves = std::size_t(r.width) * 4;
    out.rgba.reset(new (std::nothrow) Half[rowHalves * std::size_t(r.height)]);
    if (!out.rgba)
        return out;
    out.width = r.width;
    out.height = r.height;
    const bool horizontal = r.orientation == RampOrientation::Horizontal;
    const std::vector<int> codes = codesAlong(r, horizontal ? r.width : r.height);
    // Rows repeat: each is built once per look and copied while it lasts.
    const Half *previous = nullptr;
    RowLook previousLook{0, 0};
    for (int y = 0; y < r.height; ++y) {
        Half *row = &out.rgba[std::size_t(y) * rowHalves];
        const RowLook look = rowLook(pattern, y);
        // Only horizontal ramps can copy, because in a vertical one each row has its own code. A
        // full ramp builds one row and copies 127; the 8 against 10 pattern builds a new row at
        // each change of band.
        if (horizontal && previous && look.channels == previousLook.channels
            && look.shownBits == previousLook.shownBits) {
            std::copy(previous, previous + rowHalves, row);
            continue;
        }
        // A vertical ramp has one value across the whole row, so it is converted once here instead
        // of per texel.
        const Half rowValue = horizontal ? kHalfZero : shownValue(codes[std::size_t(y)], r.bits, look.shownBits);
        for (int x = 0; x < r.width; ++x) {
            const Half value = horizontal ? shownValue(codes[std::size_t(x)], r.bits, look.shownBits) : rowValue;
            Half *texel = row + std::size_t(x) * 4;
            texel[0] = (look.channels & kRampRed) ? value : kHalfZero;
            texel[1] = (look.channels & kRampGreen) ? value : kHalfZero;
            texel[2] = (look.channels & kRampBlue) ? value : kHalfZero;
            texel[3] = kHalfOne;
        }
        previous = row;
        previousLook = look;
    }
    return out;
}
