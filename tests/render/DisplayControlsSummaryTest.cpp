// What the status bar says of the display controls, and how the exposure
// keeps to its limits.
#include "DisplayControls.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks what DisplayControls derives from its settings: a short summary text, the allOff state
// and the exposure gain. The summary names the controls that are away from neutral, in the order
// exposure, transfer, channel, and must be empty exactly when allOff holds. Exposure changes go
// through setExposure and stepExposure, which keep the stops within the limits.
TEST(DisplayControlsSummary, NamesEveryControlThatIsOnAndNothingElse)
{
    const auto controls = [](float stops, DisplayTransfer transfer, DisplayChannel channel) {
        DisplayControls c;
        c.setExposure(stops);
        c.transfer = transfer;
        c.channel = channel;
        return c;
    };
    const struct {
        DisplayControls controls;
        const char *summary;
    } cases[] = {
        {DisplayControls(), ""},
        {controls(1.0f, DisplayTransfer::Srgb, DisplayChannel::Green), "exposure +1.0, sRGB, channel G"},
        {controls(-0.5f, DisplayTransfer::None, DisplayChannel::All), "exposure -0.5"},
        {controls(0.25f, DisplayTransfer::None, DisplayChannel::All), "exposure +0.25"},
        {controls(0.0f, DisplayTransfer::Gamma22, DisplayChannel::All), "gamma 2.2"},
        {controls(0.0f, DisplayTransfer::None, DisplayChannel::Red), "channel R"},
        {controls(0.0f, DisplayTransfer::None, DisplayChannel::Blue), "channel B"},
        {controls(0.0f, DisplayTransfer::None, DisplayChannel::Alpha), "channel A"},
        {controls(0.0f, DisplayTransfer::Srgb, DisplayChannel::Luminance), "sRGB, luminance"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(displayControlsSummary(c.controls), c.summary);
        EXPECT_EQ(c.controls.allOff(), std::string(c.summary).empty()) << c.summary;
    }
}

TEST(DisplayControlsSummary, ExposureStepsStayWithinTheLimitsAndZeroIsExactlyOne)
{
    DisplayControls c;
    EXPECT_EQ(c.exposureGain(), 1.0f);
    // Two steps double the gain. The comparison is exact, so stepping up and back down must leave
    // no rounding residue.
    c.stepExposure(kExposureStep);
    c.stepExposure(kExposureStep);
    EXPECT_EQ(c.exposureGain(), 2.0f);
    c.stepExposure(-kExposureStep);
    c.stepExposure(-kExposureStep);
    EXPECT_EQ(c.exposureGain(), 1.0f);
    EXPECT_TRUE(c.allOff()) << "back at 0 the exposure is off, not -0";
    c.setExposure(1000.0f);
    EXPECT_EQ(c.exposureStops, kMaxExposureStops);
    // A step at the limit changes nothing.
    c.stepExposure(kExposureStep);
    EXPECT_EQ(c.exposureStops, kMaxExposureStops);
    c.setExposure(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(c.exposureStops, kMinExposureStops);
    // NaN compares false with both limits, so clamping by comparison alone could let it through.
    // It has to become 0, the neutral exposure.
    c.setExposure(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(c.exposureStops, 0.0f);
}

} // namespace
