// The viewer's side of decoding in a separate process: whatever the decoder
// does, image 0 changes only for a sound result.
#include "DecodeFixture.h"
#include "RadianceHeaderOnly.h"
#include "UnreadableReason.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <IL/il.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(IsolatedDecode, LoadsIntoImage0WithTheDecodersPixels)
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(4, 2, QColor(200, 100, 50));
    // A leading dash must not read as an option to the decoder.
    const QString path = dir.filePath("-odd name ü.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    PixelUpload upload;
    ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), path, upload), DecodeOutcome::Loaded);
    EXPECT_EQ(upload.width, 5);
    EXPECT_EQ(upload.height, 3);
    EXPECT_EQ(upload.format, unsigned(IL_RGB));
    EXPECT_EQ(upload.type, unsigned(IL_UNSIGNED_BYTE));
    ilBindImage(0);
    EXPECT_EQ(upload.pixels, ilGetData());
    const auto *bytes = static_cast<const unsigned char *>(upload.pixels);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[(2 * 5 + 4) * 3 + 0], 200);  // last pixel of the last row: top row came first
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 5);
}

// A sysctl file that only takes writes: not even root may read it, so it
// stands for a file without read permission wherever the tests run.
const char *const kWriteOnlyFile = "/proc/sys/vm/compact_memory";

TEST_F(IsolatedDecode, RealDecoderFailuresLeaveImage0AsItWas)
{
    ASSERT_EQ(access(kWriteOnlyFile, F_OK), 0) << kWriteOnlyFile;
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char *what;
        QString path;
        DecodeOutcome outcome;
    } cases[] = {
        {"text named .png", writeFile("notes.png", "not an image at all\n"), DecodeOutcome::Undecodable},
        {"empty file", writeFile("empty.png", ""), DecodeOutcome::Undecodable},
        {"missing file", dir.filePath("missing.png"), DecodeOutcome::Unreadable},
        {"directory", dir.path(), DecodeOutcome::Unreadable},
        {"no read permission", kWriteOnlyFile, DecodeOutcome::Unreadable},
        {"pipe", pipe, DecodeOutcome::Unreadable},
        {"empty name", QString(), DecodeOutcome::Unreadable},
        {"name with a NUL", dir.filePath("red.png") + QChar(0) + "x", DecodeOutcome::Unreadable},
    };
    for (const auto &c : cases) {
        PixelUpload upload;
        EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), c.path, upload), c.outcome) << c.what;
        EXPECT_EQ(upload.pixels, nullptr) << c.what;
        expectImage0StillRed();
    }
}

TEST_F(IsolatedDecode, UnreadableFilesAreExplainedInPlainWords)
{
    const QString file = writeFile("plain.png", "x");
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.png")).constData(), 0600), 0);
    const struct {
        const char *what;
        QString path;
        const char *reason;
    } cases[] = {
        {"missing file", dir.filePath("missing.png"), "it does not exist"},
        {"below a file", file + "/inside.png", "it does not exist"},
        {"directory", dir.path(), "it is a folder"},
        {"pipe", dir.filePath("pipe.png"), "it is not a regular file"},
        {"no read permission", kWriteOnlyFile, "permission denied"},
        {"readable after all", file, "it could not be opened"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unreadableReason(c.path), c.reason) << c.what;
}

TEST_F(IsolatedDecode, MisbehavingDecodersLeaveImage0AsItWas)
{
    const struct {
        const char *mode;
        DecodeOutcome outcome;
    } cases[] = {
        {"segfault", DecodeOutcome::Crashed},      {"abort", DecodeOutcome::Crashed},
        {"odd-exit", DecodeOutcome::Crashed},      {"undecodable", DecodeOutcome::Undecodable},
        {"no-output", DecodeOutcome::Unavailable}, {"short-pixels", DecodeOutcome::Unavailable},
        {"lying-count", DecodeOutcome::Unavailable}, {"double", DecodeOutcome::Unavailable},
        {"negative", DecodeOutcome::Unavailable},  {"huge", DecodeOutcome::Unavailable},
    };
    for (const auto &c : cases) {
        PixelUpload upload;
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("any.png", c.mode), upload), c.outcome)
            << c.mode;
        EXPECT_EQ(upload.pixels, nullptr) << c.mode;
        expectImage0StillRed();
    }
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("any.png", "good"), upload),
              DecodeOutcome::Loaded);
    EXPECT_EQ(upload.width, 2);
    EXPECT_EQ(static_cast<const unsigned char *>(upload.pixels)[7], 0x7f);
}

TEST_F(IsolatedDecode, DecodersThatRunTooLongAreStopped)
{
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "1");
    for (const char *mode : {"spin", "sleep"}) {
        const QString file = writeFile("any.png", mode);
        int waits = 0;
        PixelUpload upload;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), file, upload, [&] { ++waits; }),
                  DecodeOutcome::TimedOut)
            << mode;
        EXPECT_GT(waits, 0) << "the caller keeps control while it waits";
        EXPECT_LT(clock.elapsed(), 30000) << mode;
        expectImage0StillRed();
    }
}

TEST_F(IsolatedDecode, MemoryLimitStopsARunawayAllocation)
{
    // 8000 x 8000 float pixels: over 700 MiB, asked for before the decoder
    // finds the data missing.
    const QString file = writeFile("huge.hdr", radianceHeaderOnly(8000, 8000));
    ScopedEnv limit("CORVANE_DECODE_MEMORY_LIMIT", "256");
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), file, upload), DecodeOutcome::OutOfMemory);
    EXPECT_EQ(upload.pixels, nullptr);
    expectImage0StillRed();

    // The same file under a limit it fits in is merely cut short.
    ScopedEnv roomy("CORVANE_DECODE_MEMORY_LIMIT", "2048");
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), file, upload), DecodeOutcome::Undecodable);
    expectImage0StillRed();
}

TEST_F(IsolatedDecode, APictureTheCallerCannotShowIsNotTaken)
{
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath("blue.png")));
    ImageShape offered;
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("blue.png"), upload, {},
                                    [&](const ImageShape &shape) {
                                        offered = shape;
                                        return false;
                                    }),
              DecodeOutcome::Refused);
    EXPECT_EQ(offered.width, 7);
    EXPECT_EQ(offered.height, 5);
    EXPECT_EQ(offered.format, unsigned(IL_RGB));
    EXPECT_EQ(offered.type, unsigned(IL_UNSIGNED_BYTE));
    EXPECT_EQ(upload.pixels, nullptr);
    expectImage0StillRed();
}

// Nothing that names the user's files, sessions or agents reaches the
// decoder; its limits and its C library's settings do.
TEST_F(IsolatedDecode, TheDecoderGetsOnlyTheEnvironmentItNeeds)
{
    ScopedEnv agent("SSH_AUTH_SOCK", "/run/user/1000/agent.socket");
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "7");
    ScopedEnv tunables("GLIBC_TUNABLES", "glibc.malloc.arena_max=2");
    PixelUpload upload;
    ASSERT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("env.png", "environment"), upload),
              DecodeOutcome::Loaded);
    const QByteArray text(static_cast<const char *>(upload.pixels), upload.width);
    const QSet<QByteArray> allowed = {"CORVANE_DECODE_TIME_LIMIT", "CORVANE_DECODE_MEMORY_LIMIT", "GLIBC_TUNABLES",
                                      "LD_LIBRARY_PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};
    QSet<QByteArray> variables;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        variables.insert(line);
        EXPECT_TRUE(allowed.contains(line.left(line.indexOf('=')))) << line.toStdString();
    }
    EXPECT_TRUE(variables.contains("CORVANE_DECODE_TIME_LIMIT=7"));
    EXPECT_TRUE(variables.contains("GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"));
}

TEST_F(IsolatedDecode, AMissingDecoderIsReportedNotFatal)
{
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("no-such-decoder"), dir.filePath("red.png"), upload),
              DecodeOutcome::Unavailable);
    expectImage0StillRed();
}

} // namespace
