#pragma once

#include "HalfFloat.h"

#include <memory>
#include <string>

enum class PatternKind {
    FullRamp,
    NarrowRamp,
    ChannelRamps,
    EightAgainstTen,
    Custom,
};

enum class RampOrientation { Horizontal, Vertical };

// Which colour channels a ramp lights; the others stay 0, alpha is 1.
enum RampChannel : unsigned {
    kRampRed = 1u,
    kRampGreen = 2u,
    kRampBlue = 4u,
    kRampGrey = kRampRed | kRampGreen | kRampBlue,
};

// A ramp of codes of a chosen depth: `steps` bands from `startCode` to
// `endCode` (either way round), each band one code, k / (2^bits - 1).
struct RampSpec {
    int startCode = 0;
    int endCode = 1023;
    int steps = 1024;
    int bits = 10;
    RampOrientation orientation = RampOrientation::Horizontal;
    unsigned channels = kRampGrey;
    int width = 1024;
    int height = 128;
};

struct TestPattern {
    PatternKind kind = PatternKind::FullRamp;
    RampSpec ramp;
};

// Limits the dialog and the command line share.
constexpr int kMinPatternBits = 1;
constexpr int kMaxPatternBits = 16;
constexpr int kMaxPatternSide = 16384;
// Eight bytes a texel: 128 MiB of texture at most.
constexpr long long kMaxPatternTexels = 16LL * 1024 * 1024;
constexpr int kNarrowRampBands = 16;
constexpr int kDefaultNarrowRampStart = 512;

TestPattern fullRamp();
// 16 consecutive 10-bit codes from `startCode`.
TestPattern narrowRamp(int startCode = kDefaultNarrowRampStart);
// Full ramps in red, green and blue, stacked in that order from the top.
TestPattern channelRamps();
// Bands of one full ramp, alternately at 10 and at 8 bits, 10 first.
TestPattern eightAgainstTen();
TestPattern customRamp(const RampSpec &ramp);

// Why `pattern` cannot be made, or empty when it can.
std::string patternProblem(const TestPattern &pattern);

// The name the menu gives the pattern, e.g. "Narrow Ramp".
std::string patternTitle(PatternKind kind);
// What "Image Information..." says of it: the name, then its codes, depth,
// steps, orientation, channels and size.
std::string patternDescription(const TestPattern &pattern);

// The pattern as the texture takes it: RGBA half floats, top row first.
struct PatternPixels {
    int width = 0;
    int height = 0;
    std::unique_ptr<Half[]> rgba;
};

// Empty when patternProblem has an objection or memory runs out.
PatternPixels renderPattern(const TestPattern &pattern);
