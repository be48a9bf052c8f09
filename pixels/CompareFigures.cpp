/*
 * Measures how far a picture lies from its reference, channel by channel, and words the result as
 * a report. compareFigures cuts the area to the overlap, walks it once while adding up errors per
 * channel, and lets finish turn the sums into means, RMSE and PSNR. Texels are also compared by
 * the codes they round to, through tables indexed by a half's raw bits. compareFiguresText and
 * exceedsThreshold work only from the finished figures.
 */
#include "CompareFigures.h"

#include "NormalisedCode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every half's value and the codes both panes draw it as, worked out once:
// a lookup costs far less than converting and rounding each component.
struct HalfTables {
    float value[0x10000];
    std::uint16_t code10[0x10000];
    std::uint8_t code8[0x10000];

    HalfTables()
    {
        // The counter is wider than 16 bits on purpose: a 16-bit one would wrap from 0xffff to 0
        // and the loop would never end.
        for (std::uint32_t h = 0; h <= 0xffffu; ++h) {
            value[h] = floatFromHalf(static_cast<Half>(h));
            code10[h] = static_cast<std::uint16_t>(nearestCode(value[h], 10));
            code8[h] = static_cast<std::uint8_t>(nearestCode(value[h], 8));
        }
    }
};

const HalfTables &halfTables()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even if threads arrive together. Static storage also keeps some 448 KiB off the
    // stack.
    static const HalfTables tables;
    return tables;
}

bool isNaN(Half half)
{
    // The mask drops the sign. 0x7c00 is the exponent with all bits set and an empty mantissa,
    // which is infinity; anything above it has mantissa bits and is a NaN, as 0xfe00 is, masked to
    // 0x7e00.
    return (half & 0x7fffu) > 0x7c00u;
}

bool isInfinite(Half half)
{
    return (half & 0x7fffu) == 0x7c00u;
}

struct ChannelSums {
    double error = 0;
    double absolute = 0;
    double squared = 0;
};

// The part of `rect` inside `width` x `height`, empty when they do not meet;
// worked out wide so that no corner overflows an int.
TexelRect cut(const TexelRect &rect, int width, int height)
{
    // A region from x = -5, 10 wide, becomes 0 to 5: the part outside is lost, not moved in. A
    // negative width or height counts as 0.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(rect.x) + std::max(rect.width, 0), width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rect.y) + std::max(rect.height, 0), height);
    // An empty result still gets a corner no further out than the overlap's edge: x = 200 against
    // a width of 100 gives x = 100, 0 wide.
    if (right <= left || bottom <= top)
        return TexelRect{int(std::min<std::int64_t>(left, width)), int(std::min<std::int64_t>(top, height)), 0, 0};
    return TexelRect{int(left), int(top), int(right - left), int(bottom - top)};
}

void finish(ChannelFigures &channel, const ChannelSums &sums)
{
    // Avoids dividing by zero and sets "nothing to compare" apart from "no error", which would be
    // 0. maxX and maxY stay at -1.
    if (channel.counted == 0) {
        channel.meanError = channel.meanAbsoluteError = channel.rmse = channel.psnr = kNaN;
        channel.maxAbsoluteError = kNaN;
        return;
    }
    const double n = double(channel.counted);
    channel.meanError = sums.error / n;
    channel.meanAbsoluteError = sums.absolute / n;
    const double meanSquared = sums.squared / n;
    channel.rmse = std::sqrt(meanSquared);
    // With a peak of 1.0 the PSNR needs only the mean square: 0.0001 gives an RMSE of 0.01 and a
    // PSNR of 40.
    channel.psnr = meanSquared > 0 ? -10.0 * std::log10(meanSquared) : std::numeric_limits<double>::infinity();
}

// Fixed-point, whatever the locale: the report is read by scripts.
std::string fixed(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Ample room: two halves differ by at most 131008, which takes 14 characters with a sign and
    // six decimals.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string written(text, end);
    // A tiny negative mean is no error at that many decimals.
    if (written.find_first_not_of("-0.") == std::string::npos && written[0] == '-')
        written.erase(0, 1);
    return written;
}

std::string channelLine(char name, const ChannelFigures &channel)
{
    std::string line(1, name);
    line += " mean-error " + fixed(channel.meanError, 6);
    line += " mean-absolute-error " + fixed(channel.meanAbsoluteError, 6);
    line += " rmse " + fixed(channel.rmse, 6);
    line += " psnr " + fixed(channel.psnr, 2);
    line += " max-absolute-error " + fixed(channel.maxAbsoluteError, 6);
    if (channel.counted == 0)
        line += " at - -";
    else
        line += " at " + std::to_string(channel.maxX) + ' ' + std::to_string(channel.maxY);
    if (channel.nan)
        line += " nan " + std::to_string(channel.nan);
    if (channel.infinite)
        line += " infinite " + std::to_string(channel.infinite);
    return line + '\n';
}

} // namespace

CompareFigures compareFigures(const RgbaHalves &picture, const RgbaHalves &reference,
                              const std::optional<TexelRect> &region)
{
    CompareFigures figures;
    // A negative size is taken as 0, so the loops below have nothing to visit.
    figures.width = std::max(std::min(picture.width, reference.width), 0);
    figures.height = std::max(std::min(picture.height, reference.height), 0);
    figures.referenceWidth = reference.width;
    figures.referenceHeight = reference.height;
    TexelRect area{0, 0, figures.width, figures.height};
    if (region) {
        area = cut(*region, figures.width, figures.height);
        // Stored after the cut, so the report names the texels really compared, even when there
        // are none.
        figures.region = area;
    }
    const HalfTables &tables = halfTables();
    ChannelSums sums[4];
    for (int y = area.y; y < area.y + area.height; ++y) {
        // Each picture steps by its own width, as the two may differ: for x = 5, y = 2, widths of
        // 100 and 80 give texels 205 and 165. The product is made in size_t so that it does not
        // overflow an int.
        const Half *a = picture.texels + (std::size_t(y) * std::size_t(picture.width) + std::size_t(area.x)) * 4;
        const Half *b = reference.texels + (std::size_t(y) * std::size_t(reference.width) + std::size_t(area.x)) * 4;
        for (int x = area.x; x < area.x + area.width; ++x, a += 4, b += 4) {
            bool differs10 = false;
            bool differs8 = false;
            // Alpha has no say in whether a texel differs, though it gets its own error figures
            // below. This runs before NaN and infinity are set aside, so such texels are counted
            // here by their codes.
            for (int c = 0; c < 3; ++c) {
                differs10 = differs10 || tables.code10[a[c]] != tables.code10[b[c]];
                differs8 = differs8 || tables.code8[a[c]] != tables.code8[b[c]];
            }
            figures.differing10Bit += differs10;
            figures.differing8Bit += differs8;
            for (int c = 0; c < 4; ++c) {
                ChannelFigures &channel = figures.channels[c];
                // NaN is tested first, so a component that is NaN in one picture and infinite in
                // the other is counted once, as NaN. Neither kind may reach the sums, where a
                // single one would spoil the whole channel's means.
                if (isNaN(a[c]) || isNaN(b[c])) {
                    ++channel.nan;
                    continue;
                }
                if (isInfinite(a[c]) || isInfinite(b[c])) {
                    ++channel.infinite;
                    continue;
                }
                const double error = double(tables.value[a[c]]) - double(tables.value[b[c]]);
                const double absolute = std::fabs(error);
                sums[c].error += error;
                sums[c].absolute += absolute;
                sums[c].squared += error * error;
                // The first counted component is always recorded, so equal channels report a real
                // position with error 0 instead of -1. The strict comparison then keeps the
                // earliest of equal errors.
                if (channel.counted++ == 0 || absolute > channel.maxAbsoluteError) {
                    channel.maxAbsoluteError = absolute;
                    channel.maxX = x;
                    channel.maxY = y;
                }
            }
        }
    }
    for (int c = 0; c < 4; ++c)
        finish(figures.channels[c], sums[c]);
    return figures;
}

std::string compareFiguresText(const CompareFigures &figures)
{
    std::string text = "size " + std::to_string(figures.width) + ' ' + std::to_string(figures.height) + " reference "
                     + std::to_string(figures.referenceWidth) + ' ' + std::to_string(figures.referenceHeight) + '\n';
    if (figures.region)
        text += "region " + std::to_string(figures.region->x) + ' ' + std::to_string(figures.region->y) + ' '
              + std::to_string(figures.region->width) + ' ' + std::to_string(figures.region->height) + '\n';
    // Must follow the order of the halves within a texel, by which the channels are indexed.
    const char names[4] = {'R', 'G', 'B', 'A'};
    for (int c = 0; c < 4; ++c)
        text += channelLine(names[c], figures.channels[c]);
    text += "texels-differing-10-bit " + std::to_string(figures.differing10Bit) + '\n';
    text += "texels-differing-8-bit " + std::to_string(figures.differing8Bit) + '\n';
    return text;
}

bool exceedsThreshold(const CompareFigures &figures, double threshold)
{
    // A channel with nothing counted has a NaN largest error, above nothing.
    return std::any_of(std::begin(figures.channels), std::end(figures.channels),
                       [threshold](const ChannelFigures &channel) { return channel.maxAbsoluteError > threshold; });
}
