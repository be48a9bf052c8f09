#pragma once

#include <string>

// How linear values become what the display gets.
enum class DisplayTransfer { None, Srgb, Gamma22 };

// Which channel the panes show, as grey, or all of them in colour.
enum class DisplayChannel { All, Red, Green, Blue, Alpha, Luminance };

// The enumerators' numbers are the shader's own codes for them.

// What both panes do to every value after the threshold and scale: exposure
// first, then the channel, then the transfer. All off by default, and off
// they leave the values exactly as they are.
struct DisplayControls {
    float exposureStops = 0.0f;
    DisplayTransfer transfer = DisplayTransfer::None;
    DisplayChannel channel = DisplayChannel::All;

    // The factor the exposure stands for: exactly 1 at 0 stops.
    float exposureGain() const;
    bool allOff() const;
    // Moves the exposure by `stops`, kept within the limits.
    void stepExposure(float stops);
    void setExposure(float stops);

    bool operator==(const DisplayControls &other) const;
    bool operator!=(const DisplayControls &other) const { return !(*this == other); }
};

// Beyond these a half-float value is all but black or white.
constexpr float kMinExposureStops = -24.0f;
constexpr float kMaxExposureStops = 24.0f;
constexpr float kExposureStep = 0.5f;

// The controls that are on, for the status bar, e.g.
// "exposure +1.0, sRGB, channel G"; empty when all are off.
std::string displayControlsSummary(const DisplayControls &controls);
