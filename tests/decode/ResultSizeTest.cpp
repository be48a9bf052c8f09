// What a result's size may be, by one rule on both sides of the process
// boundary: headers of every kind through the viewer's adoption and through
// a size noted ahead, the decoder's file size limit at the largest result,
// and a picture longer than the viewer's largest texture refused by the
// decoder itself.
#include "DecodeFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kRgba = 0x1908;
constexpr std::uint32_t kHalf = 0x140B;
constexpr std::uint32_t kFloat = 0x1406;

struct SizeCase {
    const char *what;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t format;
    std::uint32_t type;
    ResultSize verdict;
};

// A result file as a decoder would leave it: the header, its count true to
// the size where that fits 64 bits, and as many bytes after it as the header
// claims (sparse), or only the header where they could not be.
int resultFile(const SizeCase &c)
{
    const int fd = memfd_create("result", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = c.width;
    header.height = c.height;
    header.format = c.format;
    header.type = c.type;
    const std::uint64_t claimed = imageByteCount(c.width, c.height, c.format, c.type);
    header.byteCount = claimed;
    const std::uint64_t length = claimed > 0 && claimed < (std::uint64_t(1) << 40) ? kPixelOffset + claimed : 128;
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(length)) != 0
        || pwrite(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        ADD_FAILURE() << "no result file";
        return -1;
    }
    return fd;
}

class ResultSize34 : public IsolatedDecode {
protected:
    // Whether the viewer's adoption takes `c`; one it does not take is
    // refused as no usable picture.
    bool adopted(const SizeCase &c)
    {
        const int fd = resultFile(c);
        DecodedImage image;
        const DecodeOutcome outcome = adoptDecodedImage(fd, DecodeLimits::fromEnvironment(), image);
        close(fd);
        EXPECT_EQ(outcome == DecodeOutcome::Loaded, !image.empty());
        if (outcome != DecodeOutcome::Loaded) {
            EXPECT_EQ(outcome, DecodeOutcome::Unavailable);
        }
        return outcome == DecodeOutcome::Loaded;
    }

    // Whether the viewer takes `c`'s size noted ahead by a decoder.
    bool noteTaken(const SizeCase &c)
    {
        WarmDecoder decoder(binary("hostile_decoder"));
        DecodeOutcome failure = DecodeOutcome::Unavailable;
        const QByteArray line = "unconfined note " + QByteArray::number(c.width) + " " + QByteArray::number(c.height);
        const std::unique_ptr<RunningDecode> running = decoder.start(writeFile("note.png", line), failure);
        if (!running) {
            ADD_FAILURE() << "no decoder";
            return false;
        }
        while (!running->ended())
            usleep(1000);
        int width = 0;
        int height = 0;
        const bool taken = running->notedSize(width, height);
        EXPECT_TRUE(!taken || (width == c.width && height == c.height));
        return taken;
    }

    void expectVerdicts(const SizeCase *cases, std::size_t count)
    {
        const DecodeLimits limits = DecodeLimits::fromEnvironment();
        for (std::size_t i = 0; i < count; ++i) {
            const SizeCase &c = cases[i];
            SCOPED_TRACE(c.what);
            std::uint64_t bytes = 0;
            EXPECT_EQ(int(judgeResultSize(limits, c.width, c.height, c.format, c.type, bytes)), int(c.verdict));
            EXPECT_EQ(bytes > 0, c.verdict == ResultSize::Sound);
            const bool sound = c.verdict == ResultSize::Sound;
            EXPECT_EQ(adopted(c), sound) << "adoption";
            // A note carries no layout: the result's, always.
            if (c.format == kRgba && c.type == kHalf) {
                EXPECT_EQ(noteTaken(c), sound) << "noted size";
            }
        }
        expectStillRed();
    }
};

TEST_F(ResultSize34, EveryHeaderGetsTheRulesVerdictInTheAdoptionAndTheNote)
{
    ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", "64");
    ScopedEnv memory("CORVANE_DECODE_MEMORY_LIMIT", "1024");
    const SizeCase cases[] = {
        {"1 x 1", 1, 1, kRgba, kHalf, ResultSize::Sound},
        {"each side at the limit", 64, 64, kRgba, kHalf, ResultSize::Sound},
        {"the width one past", 65, 1, kRgba, kHalf, ResultSize::SideTooLong},
        {"the height one past", 1, 65, kRgba, kHalf, ResultSize::SideTooLong},
        {"zero width", 0, 5, kRgba, kHalf, ResultSize::NoResult},
        {"zero height", 5, 0, kRgba, kHalf, ResultSize::NoResult},
        {"negative", -64, -64, kRgba, kHalf, ResultSize::NoResult},
        // The review's header: its product with 16 bytes a texel wraps 2^64.
        {"wrapped float product", 2147352580, 536903681, kRgba, kFloat, ResultSize::NoResult},
        {"wrapped half product", 2147352580, 536903681, kRgba, kHalf, ResultSize::SideTooLong},
        {"largest ints", 2147483647, 2147483647, kRgba, kHalf, ResultSize::SideTooLong},
    };
    expectVerdicts(cases, std::size(cases));
}

// Every layout an upload takes, and none but the one results come in passes.
TEST_F(ResultSize34, OnlyTheLayoutResultsComeInPasses)
{
    ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", "64");
    std::vector<SizeCase> cases;
    std::vector<std::string> names;
    for (const std::uint32_t format : {0x1906u, 0x1907u, 0x1908u, 0x1909u, 0x190Au, 0x80E0u, 0x80E1u, 0u})
        for (const std::uint32_t type : {0x1400u, 0x1401u, 0x1402u, 0x1403u, 0x1404u, 0x1405u, 0x1406u, 0x140Au,
                                         0x140Bu}) {
            names.push_back(std::to_string(format) + " " + std::to_string(type));
            cases.push_back({nullptr, 4, 4, format, type,
                             format == kRgba && type == kHalf ? ResultSize::Sound : ResultSize::NoResult});
        }
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i].what = names[i].c_str();
    expectVerdicts(cases.data(), cases.size());
}

// Where the viewer has not said its side, no side passes 65536, and the
// memory limit bounds the bytes.
TEST_F(ResultSize34, WithoutTheViewersSideTheProtocolsSideAndTheMemoryLimitBound)
{
    ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", nullptr);
    ScopedEnv memory("CORVANE_DECODE_MEMORY_LIMIT", "1");
    const SizeCase cases[] = {
        {"a side of 65536 within the memory", 65536, 2, kRgba, kHalf, ResultSize::Sound},
        {"a side of 65537", 65537, 1, kRgba, kHalf, ResultSize::SideTooLong},
        {"1 MiB of pixels exactly", 512, 256, kRgba, kHalf, ResultSize::Sound},
        {"one row more", 512, 257, kRgba, kHalf, ResultSize::OverLimit},
        {"both sides at 65536", 65536, 65536, kRgba, kHalf, ResultSize::OverLimit},
    };
    expectVerdicts(cases, std::size(cases));
}

TEST(DecodeLimits, TheViewersSideOutOfRangeIsNotKnown)
{
    for (const char *value : {"65537", "-1", "4k"}) {
        ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", value);
        std::string complaint;
        EXPECT_EQ(DecodeLimits::fromEnvironment(&complaint).largestSide, 0u) << value;
        EXPECT_NE(complaint.find(std::string("CORVANE_DECODE_LARGEST_SIDE=") + value), std::string::npos) << complaint;
    }
    ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", "65536");
    EXPECT_EQ(DecodeLimits::fromEnvironment().largestSide, 65536u);
}

// A decoder under a crafted file's control writes past the largest result:
// its file size limit stops the write, nothing opens, the picture stays.
TEST_F(ResultSize34, TheDecodersFileSizeLimitStopsAWritePastTheLargestResult)
{
    const struct {
        const char *what;
        const char *side;
        const char *memory;
    } limits[] = {
        // 64 + 64 x 64 x 8 bytes: the side squared.
        {"the viewer's side", "64", "12288"},
        // 2 GiB for the side, 256 MiB for the memory: the memory's.
        {"a memory limit set lower", "16384", "256"},
    };
    for (const auto &limit : limits) {
        SCOPED_TRACE(limit.what);
        ScopedEnv side("CORVANE_DECODE_LARGEST_SIDE", limit.side);
        ScopedEnv memory("CORVANE_DECODE_MEMORY_LIMIT", limit.memory);
        for (const char *confinement : {"confined", "filtered"}) {
            SCOPED_TRACE(confinement);
            EXPECT_EQ(tryHostile(confinement, "past-the-limit"), DecodeOutcome::Undecodable);
            expectStillRed();
        }
        // Up to the limit exactly, the writes go through: the limit is that one.
        DecodedImage atLimit;
        EXPECT_EQ(loadImageFileIsolated(binary("hostile_decoder"), writeFile("act.png", "confined up-to-the-limit\n"),
                                        atLimit),
                  DecodeOutcome::Loaded);
        ASSERT_FALSE(atLimit.empty());
        EXPECT_EQ(std::uint64_t(atLimit.upload().width) * std::uint64_t(atLimit.upload().height) * 8,
                  largestResultBytes(DecodeLimits::fromEnvironment()) - kPixelOffset);
    }
}

// The real decoder turns down a picture longer than the viewer's side as
// too large, before decoding where the header gives the size, and the
// caller still learns the size it could not show.
TEST_F(ResultSize34, TheDecoderRefusesAPictureLongerThanTheViewersSide)
{
    for (const char *format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        QImage wide(65, 2, QImage::Format_RGB888);
        wide.fill(Qt::green);
        const QString path = dir.filePath(QString("wide.") + format);
        ASSERT_TRUE(wide.save(path, format));
        WarmDecoder decoder(binary("corvane-decode"));
        int side = 64;
        decoder.setLargestSide(side);
        ImageShape offered;
        const auto canShow = [&](const ImageShape &shape) {
            offered = shape;
            return shape.width <= side && shape.height <= side;
        };
        EXPECT_EQ(decoder.decode(path, kept, {}, canShow), DecodeOutcome::Refused);
        EXPECT_EQ(offered.width, 65);
        EXPECT_EQ(offered.height, 2);
        expectStillRed();
        decoder.setLargestSide(side = 65);
        DecodedImage shown;
        EXPECT_EQ(decoder.decode(path, shown, {}, canShow), DecodeOutcome::Loaded);
        EXPECT_EQ(shown.upload().width, 65);
    }
}

} // namespace
