// Patterns named the way the command line names them.
#include "PatternArgument.h"

#include <gtest/gtest.h>

namespace {

// Parses each text and compares the result field by field with what the pattern builders give, so
// the builders' own values are taken as given here.
TEST(PatternArgument, NamesAndArgumentsGiveTheirPatterns)
{
    // Sets every field compared below, to match the one text that gives every key; no default can
    // hide a key that was dropped. Width comes first in size=64x256.
    RampSpec vertical;
    vertical.startCode = 0;
    vertical.endCode = 255;
    vertical.steps = 32;
    vertical.bits = 8;
    vertical.orientation = RampOrientation::Vertical;
    vertical.channels = kRampGreen;
    vertical.width = 64;
    vertical.height = 256;
    // A bare "ramp" is expected to equal the full ramp's specification; the variants below copy it
    // and change only what their text should change.
    RampSpec defaults = fullRamp().ramp;
    RampSpec twelveBits = defaults;
    twelveBits.bits = 12;
    twelveBits.endCode = 4095;
    // The end follows the depth, 2^12 - 1 = 4095, but the steps are expected to be 1024, not one
    // for each of the 4096 codes.
    twelveBits.steps = 1024;
    RampSpec band = defaults;
    band.startCode = 500;
    band.endCode = 520;
    // One step for each code with both ends counted: 520 - 500 + 1 = 21.
    band.steps = 21;
    RampSpec top = defaults;
    top.startCode = 65535;
    top.endCode = 65535;
    top.bits = 16;
    // Start and end are the same code, 2^16 - 1 = 65535, so the range holds a single code and one
    // step is all it can have.
    top.steps = 1;
    const struct {
        const char *text;
        TestPattern expected;
    } cases[] = {
        {"full-ramp", fullRamp()},
        {"narrow-ramp", narrowRamp(512)},
        {"narrow-ramp:100", narrowRamp(100)},
        {"channel-ramps", channelRamps()},
        {"8-against-10", eightAgainstTen()},
        {"ramp", customRamp(defaults)},
        {"ramp:start=0,end=255,steps=32,bits=8,orientation=vertical,channels=g,size=64x256", customRamp(vertical)},
        // The end and the steps follow the depth and the codes given.
        {"ramp:bits=12", customRamp(twelveBits)},
        {"ramp:start=500,end=520", customRamp(band)},
        // At the top of each range, and with leading zeros.
        {"ramp:start=0065535,end=65535,bits=16,steps=1", customRamp(top)},
    };
    for (const auto &c : cases) {
        // Made anew for each text, so that no field can pass on a value left by the case before.
        TestPattern pattern;
        std::string error;
        // Fatal, since comparing the fields of a pattern that was not parsed would only add noise;
        // the remaining texts are then not tried.
        ASSERT_TRUE(parsePatternArgument(c.text, pattern, error)) << c.text << ": " << error;
        EXPECT_EQ(error, "") << c.text;
        // The ramp is compared for every kind, so the parser must leave the same ramp fields as
        // the builder even for names that take no arguments.
        const RampSpec &got = pattern.ramp;
        const RampSpec &want = c.expected.ramp;
        EXPECT_EQ(pattern.kind, c.expected.kind) << c.text;
        EXPECT_EQ(got.startCode, want.startCode) << c.text;
        EXPECT_EQ(got.endCode, want.endCode) << c.text;
        EXPECT_EQ(got.steps, want.steps) << c.text;
        EXPECT_EQ(got.bits, want.bits) << c.text;
        EXPECT_EQ(got.orientation, want.orientation) << c.text;
        EXPECT_EQ(got.channels, want.channels) << c.text;
        EXPECT_EQ(got.width, want.width) << c.text;
        EXPECT_EQ(got.height, want.height) << c.text;
    }
}

TEST(PatternArgument, BadArgumentsSayWhatIsWrongAndLeaveThePatternAlone)
{
    // Each text is paired with a fragment its error must contain. Some numbers are chosen to look
    // valid if cut to a narrower integer: 4294967312 is 2^32 + 16, which would become a depth of
    // 16, and 18446744073709551617 is 2^64 + 1, which would become 1. Other cases sit just past a
    // limit: end=9 with steps=11 asks for eleven steps from the ten codes 0 to 9.
    const struct {
        const char *text;
        const char *mentions;
    } cases[] = {
        {"", "no pattern"},
        {"checkerboard", "\"checkerboard\""},
        {"Full-Ramp", "\"Full-Ramp\""},
        {"full-ramp:1", "takes no arguments"},
        {"channel-ramps:", "takes no arguments"},
        {"narrow-ramp:", "start code"},
        {"narrow-ramp:abc", "\"abc\""},
        {"narrow-ramp:-5", "\"-5\""},
        {"narrow-ramp:1009", "0 to 1023"},
        {"narrow-ramp:99999999999999", "99999999999999"},
        {"ramp:colour=red", "\"colour\""},
        {"ramp:start", "\"start\""},
        {"ramp:start=", "\"start=\""},
        {"ramp:steps=2,", "after the last comma"},
        {"ramp:orientation=diagonal", "orientation=diagonal"},
        {"ramp:channels=rgba", "channels=rgba"},
        {"ramp:channels=rr", "channels=rr"},
        {"ramp:size=100", "size=100"},
        {"ramp:size=0x10", "size"},
        {"ramp:bits=17", "bit depth"},
        {"ramp:bits=8,end=300", "0 to 255"},
        {"ramp:end=9,steps=11", "steps"},
        // Read wide and held to their range before any sum: each of these
        // would overflow an int on the way to the range check.
        {"ramp:end=2147483647", "ramp: end=2147483647 is out of range; codes run from 0 to 65535"},
        {"ramp:start=2147483647,end=0", "start=2147483647 is out of range"},
        {"ramp:start=65536", "start=65536 is out of range"},
        {"ramp:end=18446744073709551617", "end=18446744073709551617 is out of range"},
        {"ramp:steps=2147483648", "at most 16384 steps"},
        {"ramp:size=2147483647x2147483647", "size must be at most 16384 x 16384"},
        {"ramp:size=16385x1", "size=16385x1 is out of range"},
        {"ramp:bits=4294967312", "bit depth must be from 1 to 16"},
        {"narrow-ramp:2147483647", "start code 2147483647 is beyond the 10-bit codes, 0 to 1023"},
    };
    for (const auto &c : cases) {
        // Starts as a kind that the ramp and narrow-ramp texts do not name, so a parser that set
        // the kind before finding the error would be caught below.
        TestPattern pattern = channelRamps();
        std::string error;
        EXPECT_FALSE(parsePatternArgument(c.text, pattern, error)) << c.text;
        // A substring search, so the wording around the fragment may change freely.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(pattern.kind, PatternKind::ChannelRamps) << c.text;
    }
}

TEST(PatternArgument, HelpListsEveryNameAndTheRampsArguments)
{
    // The words are matched literally, brackets included; "ramp[:KEY=VALUE" is left unclosed, so
    // the help may go on after it in its own way.
    const std::string help = patternArgumentHelp();
    for (const char *word : {"full-ramp", "narrow-ramp[:START]", "channel-ramps", "8-against-10", "ramp[:KEY=VALUE",
                             "start=", "end=", "steps", "bits=", "orientation=", "channels=", "size="})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

} // namespace
