/*
 * Keeps the exposure within its limits and puts the active display controls into words.
 * stepExposure goes through setExposure, so both share one clamp. The summary joins the exposure,
 * transfer and channel texts in that order, and a control that is off adds nothing.
 */
#include "DisplayControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

float DisplayControls::exposureGain() const
{
    return std::exp2(exposureStops);
}

bool DisplayControls::allOff() const
{
    // Compares with a default-made object, so a new field counts here only once operator==
    // compares it.
    return *this == DisplayControls();
}

void DisplayControls::stepExposure(float stops)
{
    // The sum is clamped, not the step: 23.75 plus 0.5 stops at 24.
    setExposure(exposureStops + stops);
}

void DisplayControls::setExposure(float stops)
{
    // NaN fails both comparisons: it leaves the exposure off.
    exposureStops = stops >= kMinExposureStops && stops <= kMaxExposureStops ? stops
                    : stops > kMaxExposureStops                             ? kMaxExposureStops
                    : stops < kMinExposureStops                             ? kMinExposureStops
                                                                            : 0.0f;
    // -0 would show as "exposure -0.0".
    if (exposureStops == 0.0f)
        exposureStops = 0.0f;
}

bool DisplayControls::operator==(const DisplayControls &other) const
{
    return exposureStops == other.exposureStops && transfer == other.transfer && channel == other.channel;
}

namespace {

// One decimal as the keys step it, two where a typed value needs them.
std::string exposureText(float stops)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(stops));
    std::string shown(text);
    // Drops one trailing zero at most: +1.00 becomes +1.0, while +0.25 keeps both decimals.
    if (shown.back() == '0')
        shown.pop_back();
    return "exposure " + shown;
}

const char *transferText(DisplayTransfer transfer)
{
    switch (transfer) {
    case DisplayTransfer::Srgb: return "sRGB";
    case DisplayTransfer::Gamma22: return "gamma 2.2";
    case DisplayTransfer::None: break;
    }
    // Empty for None, which the summary's add skips, so no stray comma appears.
    return "";
}

const char *channelText(DisplayChannel channel)
{
    switch (channel) {
    case DisplayChannel::Red: return "channel R";
    case DisplayChannel::Green: return "channel G";
    case DisplayChannel::Blue: return "channel B";
    case DisplayChannel::Alpha: return "channel A";
    case DisplayChannel::Luminance: return "luminance";
    case DisplayChannel::All: break;
    }
    return "";
}

} // namespace

std::string displayControlsSummary(const DisplayControls &controls)
{
    std::string summary;
    const auto add = [&summary](const std::string &part) {
        // Must come before the separator is written, or a control that is off would leave a
        // dangling ", ".
        if (part.empty())
            return;
        if (!summary.empty())
            summary += ", ";
        summary += part;
    };
    if (controls.exposureStops != 0.0f)
        add(exposureText(controls.exposureStops));
    add(transferText(controls.transfer));
    add(channelText(controls.channel));
    return summary;
}
