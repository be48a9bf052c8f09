// The viewer's side of decoding in a separate process: whatever the decoder
// does, image 0 changes only for a sound result.
#include "DecodeFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstring>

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

TEST_F(IsolatedDecode, RealDecoderFailuresLeaveImage0AsItWas)
{
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"text named .png", writeFile("notes.png", "not an image at all\n")},
        {"empty file", writeFile("empty.png", "")},
        {"missing file", dir.filePath("missing.png")},
        {"directory", dir.path()},
        {"empty name", QString()},
    };
    for (const auto &c : cases) {
        PixelUpload upload;
        EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), c.path, upload), DecodeOutcome::Undecodable)
            << c.what;
        EXPECT_EQ(upload.pixels, nullptr) << c.what;
        expectImage0StillRed();
    }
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
    // A valid BMP header for 20000 x 20000 pixels: the decoder asks for over
    // a gigabyte before it finds the data missing.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, quint32 v) { std::memcpy(bmp.data() + at, &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    bmp[26] = 1;
    bmp[28] = 24;
    const QString file = writeFile("huge.bmp", bmp);
    ScopedEnv limit("CORVANE_DECODE_MEMORY_LIMIT", "256");
    PixelUpload upload;
    const DecodeOutcome outcome = loadImageFileIsolated(binary("corvane-decode"), file, upload);
    EXPECT_NE(outcome, DecodeOutcome::Loaded);
    EXPECT_NE(outcome, DecodeOutcome::TimedOut);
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
