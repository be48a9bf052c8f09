// A decoder under a crafted file's control hands back whatever it likes: a
// sparse result of 64 GiB, a header that claims more than was written, a
// file that grows past its picture, a size noted ahead that the picture does
// not have. The viewer maps none of it, its memory
// stays where it was, and the file does not open; the decoder's own limits
// stop the sparse write before the viewer ever sees it.
#include "DecodeFixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The most this process has had resident since the last reset, in KiB.
long peakResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool resetPeakResident()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class HostileResult : public IsolatedDecode {
protected:
    // A memory limit of 1 GiB lets the decoder hand over 8 GiB at most.
    ScopedEnv limit{"CORVANE_DECODE_MEMORY_LIMIT", "1024"};
};

const char *const kLyingHandOvers[] = {"sparse-result", "overclaiming-header", "growing-result",
                                       "size-note-disagrees"};

TEST_F(HostileResult, LyingResultsAreRefusedBeforeAnythingIsMapped)
{
    for (const char *lie : kLyingHandOvers) {
        SCOPED_TRACE(lie);
        bool asked = false;
        const auto canShow = [&asked](const ImageShape &) { return asked = true; };
        ASSERT_TRUE(resetPeakResident());
        const long before = peakResidentKiB();
        ASSERT_GT(before, 0);
        // Unconfined: nothing but the viewer's own checks stands in the way.
        EXPECT_EQ(tryHostile("unconfined", lie, {}, canShow), DecodeOutcome::Unavailable);
        EXPECT_LT(peakResidentKiB() - before, 4 * 1024) << "KiB more resident at the peak";
        EXPECT_FALSE(asked) << "a lying header reached the driver's check";
        expectStillRed();
    }
}

// The same lies from a decoder limited as the real one is: the sparse write
// fails in the decoder, the others are the viewer's to refuse.
TEST_F(HostileResult, TheDecodersFileSizeLimitStopsTheSparseWrite)
{
    for (const char *confinement : {"confined", "filtered"}) {
        SCOPED_TRACE(confinement);
        EXPECT_EQ(tryHostile(confinement, "sparse-result"), DecodeOutcome::Undecodable);
        EXPECT_EQ(tryHostile(confinement, "overclaiming-header"), DecodeOutcome::Unavailable);
        EXPECT_EQ(tryHostile(confinement, "growing-result"), DecodeOutcome::Unavailable);
        EXPECT_EQ(tryHostile(confinement, "size-note-disagrees"), DecodeOutcome::Unavailable);
        expectStillRed();
    }
}

// The largest result is the viewer's largest picture, never more than the
// memory limit; without the viewer's side, the machine's memory bounds it.
// No limit in range makes the sizes derived from it wrap.
TEST(DecodeLimits, LargestResultFollowsTheViewersSideAndTheMemoryLimit)
{
    DecodeLimits limits;
    limits.memoryMiB = 0;
    const std::uint64_t machine = largestResultBytes(limits) - kPixelOffset;
    EXPECT_GT(machine, std::uint64_t(1) << 30) << "no limit: the machine's memory";
    limits.memoryMiB = 1024;
    EXPECT_EQ(largestResultBytes(limits), kPixelOffset + std::min(machine, std::uint64_t(1) << 30));
    limits.memoryMiB = DecodeLimits::kMostMiB;
    EXPECT_EQ(limits.memoryBytes(), std::uint64_t(1) << 44);
    EXPECT_EQ(largestResultBytes(limits), kPixelOffset + machine);
    limits.largestSide = 16384;
    EXPECT_EQ(largestResultBytes(limits), kPixelOffset + (std::uint64_t(2) << 30)) << "16384^2 texels of 8 bytes";
    limits.memoryMiB = 1024;
    EXPECT_EQ(largestResultBytes(limits), kPixelOffset + (std::uint64_t(1) << 30));
    limits.memoryMiB = 0;
    limits.largestSide = DecodeLimits::kMostSide;
    EXPECT_EQ(largestResultBytes(limits), kPixelOffset + (std::uint64_t(32) << 30));
}

TEST(DecodeLimits, ValuesOutOfRangeKeepTheDefaultAndAreNamed)
{
    const struct {
        const char *time;
        const char *memory;
        unsigned seconds;
        std::uint64_t mib;
        const char *complaintHas;
    } cases[] = {
        {nullptr, nullptr, 60, 12288, nullptr},
        {"7", "0", 7, 0, nullptr},
        {"86399", "16777216", 86399, 16777216, nullptr},
        {"0", "512", 60, 512, "CORVANE_DECODE_TIME_LIMIT=0 is not a whole number of seconds from 1 to 86399; "
                              "the default of 60 seconds applies."},
        {"86400", nullptr, 60, 12288, "CORVANE_DECODE_TIME_LIMIT=86400"},
        {nullptr, "16777217", 60, 12288, "CORVANE_DECODE_MEMORY_LIMIT=16777217 is not a whole number of MiB from 0 "
                                         "to 16777216 (0: no limit); the default of 12288 MiB applies."},
        // Shifted into bytes, this one would wrap to a limit of 0: none at all.
        {nullptr, "17592186044416", 60, 12288, "CORVANE_DECODE_MEMORY_LIMIT=17592186044416"},
        {nullptr, "99999999999999999999999", 60, 12288, "CORVANE_DECODE_MEMORY_LIMIT=99999999999999999999999"},
        {nullptr, "-1", 60, 12288, "CORVANE_DECODE_MEMORY_LIMIT=-1"},
        {nullptr, " 5", 60, 12288, "CORVANE_DECODE_MEMORY_LIMIT= 5"},
        {"ten", "1G", 60, 12288, "TIME_LIMIT=ten is not"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.time ? c.time : "(unset)") + " " + (c.memory ? c.memory : "(unset)"));
        ScopedEnv time("CORVANE_DECODE_TIME_LIMIT", c.time);
        ScopedEnv memory("CORVANE_DECODE_MEMORY_LIMIT", c.memory);
        std::string complaint = "left over";
        const DecodeLimits limits = DecodeLimits::fromEnvironment(&complaint);
        EXPECT_EQ(limits.timeSeconds, c.seconds);
        EXPECT_EQ(limits.memoryMiB, c.mib);
        if (c.complaintHas)
            EXPECT_NE(complaint.find(c.complaintHas), std::string::npos) << complaint;
        else
            EXPECT_EQ(complaint, "");
    }
}

} // namespace
