// The viewer's side of decoding in a separate process: whatever the decoder
// does, the caller's image changes only for a sound result, and a sound
// result is the file's pixels as the texture stores them.
#include "DecodeFixture.h"
#include "DevilImageInfo.h"
#include "RadianceHeaderOnly.h"
#include "RgbaHalf.h"
#include "UnreadableReason.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <IL/il.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the texture held when the viewer decoded in process and the driver
// converted: the in-process loader's pixels, turned into halves the same way.
std::vector<Half> halvesOf(const PixelUpload &upload)
{
    const RgbaHalfRows rows(upload);
    std::vector<Half> halves(std::size_t(upload.width) * upload.height * 4);
    for (int y = 0; y < rows.height(); ++y)
        rows.convertRow(y, halves.data() + std::size_t(y) * upload.width * 4);
    return halves;
}

TEST_F(IsolatedDecode, DeliversRgbaHalvesAndTheNamesTheBoxShows)
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(4, 2, QColor(200, 100, 50));
    // A leading dash must not read as an option to the decoder.
    const QString path = dir.filePath("-odd name ü.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    DecodedImage decoded;
    ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), path, decoded), DecodeOutcome::Loaded);
    EXPECT_EQ(decoded.upload().width, 5);
    EXPECT_EQ(decoded.upload().height, 3);
    EXPECT_EQ(decoded.upload().format, unsigned(IL_RGBA));
    EXPECT_EQ(decoded.upload().type, unsigned(IL_HALF));
    EXPECT_EQ(imageInfoText(int(decoded.shownFormat()), int(decoded.shownType())), "Format: RGB\nType: UBYTE");
    const std::vector<Half> halves = halvesOf(decoded);
    EXPECT_EQ(halves[0], halfFromFloat(10.0f / 255.0f));
    EXPECT_EQ(halves[3], kHalfOne);
    EXPECT_EQ(halves[(2 * 5 + 4) * 4 + 0], halfFromFloat(200.0f / 255.0f));  // top row came first
    EXPECT_EQ(halves[(2 * 5 + 4) * 4 + 2], halfFromFloat(50.0f / 255.0f));
}

// Every kind of file reaches the texture with the values it had when the
// viewer decoded in process and let the driver convert, and the information
// box names what it named then: palette files "RGBA" "FLOAT".
TEST_F(IsolatedDecode, EveryLayoutMatchesTheInProcessRoute)
{
    QImage colours(7, 5, QImage::Format_RGB888);
    QImage withAlpha(7, 5, QImage::Format_RGBA8888);
    QImage grey(7, 5, QImage::Format_Grayscale8);
    QImage grey16(7, 5, QImage::Format_Grayscale16);
    QImage rgba64(7, 5, QImage::Format_RGBA64);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const int v = x * 36 + y * 7;
            colours.setPixelColor(x, y, QColor(v, 255 - v, (v * 5) % 256));
            withAlpha.setPixelColor(x, y, QColor(v, 3 * y, 255 - v, 40 * y));
            grey.setPixelColor(x, y, QColor(v, v, v));
            reinterpret_cast<quint16 *>(grey16.scanLine(y))[x] = static_cast<quint16>(x * 9000 + y * 131 + 1);
            reinterpret_cast<quint16 *>(rgba64.scanLine(y))[4 * x + 0] = static_cast<quint16>(x * 9000 + y);
            reinterpret_cast<quint16 *>(rgba64.scanLine(y))[4 * x + 1] = static_cast<quint16>(65535 - x * 3);
            reinterpret_cast<quint16 *>(rgba64.scanLine(y))[4 * x + 2] = static_cast<quint16>(y * 12000);
            reinterpret_cast<quint16 *>(rgba64.scanLine(y))[4 * x + 3] = static_cast<quint16>(20000 + x);
        }
    QImage palette = colours.convertToFormat(QImage::Format_Indexed8);
    QVector<QRgb> table = palette.colorTable();
    QImage translucentPalette = palette;
    for (QRgb &entry : table)
        entry = qRgba(qRed(entry), qGreen(entry), qBlue(entry), (qRed(entry) * 3) % 256);
    translucentPalette.setColorTable(table);

    const struct {
        const char *name;
        QImage picture;
        const char *format;
        const char *info;
        bool indexed;
    } files[] = {
        {"rgb.png", colours, "PNG", "Format: RGB\nType: UBYTE", false},
        {"rgba.png", withAlpha, "PNG", "Format: RGBA\nType: UBYTE", false},
        {"grey.png", grey, "PNG", "Format: LUMINANCA\nType: UBYTE", false},
        {"grey16.png", grey16, "PNG", "Format: LUMINANCA\nType: USHORT", false},
        {"rgba16.png", rgba64, "PNG", "Format: RGBA\nType: USHORT", false},
        {"rgb.bmp", colours, "BMP", nullptr, false},
        {"rgb.jpg", colours, "JPG", "Format: RGB\nType: UBYTE", false},
        {"palette.png", palette, "PNG", "Format: RGBA\nType: FLOAT", true},
        {"translucent-palette.png", translucentPalette, "PNG", "Format: RGBA\nType: FLOAT", true},
        {"palette.bmp", palette, "BMP", "Format: RGBA\nType: FLOAT", true},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = dir.filePath(file.name);
        ASSERT_TRUE(file.picture.save(path, file.format));
        if (file.indexed) {
            const ILuint probe = ilGenImage();
            ilBindImage(probe);
            ASSERT_TRUE(ilLoadImage(QFile::encodeName(path).constData()));
            EXPECT_EQ(ilGetInteger(IL_IMAGE_FORMAT), IL_COLOUR_INDEX) << "the fixture is no palette file";
            ilBindImage(0);
            ilDeleteImage(probe);
        }
        PixelUpload inProcess;
        ASSERT_TRUE(loadImageFile(path, inProcess));
        const std::string inProcessInfo = currentImageInfoText();
        if (file.info) {
            EXPECT_EQ(inProcessInfo, file.info);
        }

        DecodedImage decoded;
        ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), path, decoded), DecodeOutcome::Loaded);
        EXPECT_EQ(imageInfoText(int(decoded.shownFormat()), int(decoded.shownType())), inProcessInfo);
        ASSERT_EQ(decoded.upload().width, 7);
        ASSERT_EQ(decoded.upload().height, 5);
        EXPECT_EQ(halvesOf(decoded), halvesOf(inProcess));
    }
}

// A sysctl file that only takes writes: not even root may read it, so it
// stands for a file without read permission wherever the tests run.
const char *const kWriteOnlyFile = "/proc/sys/vm/compact_memory";

// Damaged files that DevIL decodes only partly and still reports as
// decoded: a Photoshop file whose run-length rows overrun. The part it never
// writes must be the same on every open, not whatever the decoder's memory
// held before.
TEST_F(IsolatedDecode, APartlyDecodedFileShowsTheSamePictureEveryTime)
{
    const struct {
        const char *name;
        int width;
        int height;
    } files[] = {{"psd-rle-rows-overrun.psd", 13, 7}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = QStringLiteral(CORVANE_TEST_FILES "/") + file.name;
        std::vector<std::vector<Half>> opens;
        for (int open = 0; open < 3; ++open) {
            DecodedImage decoded;
            ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), path, decoded), DecodeOutcome::Loaded);
            ASSERT_EQ(decoded.upload().width, file.width);
            ASSERT_EQ(decoded.upload().height, file.height);
            opens.push_back(halvesOf(decoded));
        }
        EXPECT_EQ(opens[1], opens[0]);
        EXPECT_EQ(opens[2], opens[0]);
    }
}

// Radiance files on which DevIL's reader alone would spin until the time
// limit: one whose run-length rows end early, where it goes on asking for the
// missing bytes one at a time, and one with a row that starts with a run
// count of 0, where it loops without reading at all. The decoder gives up on
// each as a damaged file, well before.
TEST_F(IsolatedDecode, AReaderThatWouldSpinIsTurnedDownAsDamaged)
{
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "30");
    for (const char *name : {"hdr-rle-endless.hdr", "hdr-row-starts-with-run.hdr"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), QStringLiteral(CORVANE_TEST_FILES "/") + name, kept),
                  DecodeOutcome::Undecodable);
        expectStillRed();
    }
}

TEST_F(IsolatedDecode, RealDecoderFailuresLeaveTheImageAsItWas)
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
        // DevIL made a picture of one row of it.
        {"Radiance file that claims no rows", QStringLiteral(CORVANE_TEST_FILES "/hdr-zero-rows.hdr"),
         DecodeOutcome::Undecodable},
        {"missing file", dir.filePath("missing.png"), DecodeOutcome::Unreadable},
        {"directory", dir.path(), DecodeOutcome::Unreadable},
        {"no read permission", kWriteOnlyFile, DecodeOutcome::Unreadable},
        {"pipe", pipe, DecodeOutcome::Unreadable},
        {"empty name", QString(), DecodeOutcome::Unreadable},
        {"name with a NUL", dir.filePath("red.png") + QChar(0) + "x", DecodeOutcome::Unreadable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), c.path, kept), c.outcome) << c.what;
        expectStillRed();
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

TEST_F(IsolatedDecode, MisbehavingDecodersLeaveTheImageAsItWas)
{
    const struct {
        const char *mode;
        DecodeOutcome outcome;
    } cases[] = {
        {"segfault", DecodeOutcome::Crashed},      {"abort", DecodeOutcome::Crashed},
        {"odd-exit", DecodeOutcome::Crashed},      {"undecodable", DecodeOutcome::Undecodable},
        {"no-output", DecodeOutcome::Unavailable}, {"short-pixels", DecodeOutcome::Unavailable},
        {"lying-count", DecodeOutcome::Unavailable}, {"double", DecodeOutcome::Unavailable},
        {"bytes", DecodeOutcome::Unavailable},     {"negative", DecodeOutcome::Unavailable},
        {"huge", DecodeOutcome::Unavailable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("mode", c.mode), kept), c.outcome)
            << c.mode;
        expectStillRed();
    }
    EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("mode", "good"), kept), DecodeOutcome::Loaded);
    EXPECT_EQ(kept.upload().width, 2);
    EXPECT_EQ(static_cast<const unsigned char *>(kept.upload().pixels)[7], 0x7f);
}

TEST_F(IsolatedDecode, DecodersThatRunTooLongAreStopped)
{
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "1");
    for (const char *mode : {"spin", "sleep"}) {
        int waits = 0;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("mode", mode), kept, [&] { ++waits; }),
                  DecodeOutcome::TimedOut)
            << mode;
        EXPECT_GT(waits, 0) << "the caller keeps control while it waits";
        EXPECT_LT(clock.elapsed(), 30000) << mode;
        expectStillRed();
    }
}

TEST_F(IsolatedDecode, MemoryLimitStopsARunawayAllocation)
{
    // 8000 x 8000 float pixels: over 700 MiB, asked for before the decoder
    // finds the data missing.
    const QString file = writeFile("huge.hdr", radianceHeaderOnly(8000, 8000));
    ScopedEnv limit("CORVANE_DECODE_MEMORY_LIMIT", "256");
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), file, kept), DecodeOutcome::OutOfMemory);
    expectStillRed();

    // The same file under a limit it fits in is merely cut short.
    ScopedEnv roomy("CORVANE_DECODE_MEMORY_LIMIT", "2048");
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), file, kept), DecodeOutcome::Undecodable);
    expectStillRed();
}

TEST_F(IsolatedDecode, APictureTheCallerCannotShowIsNotTaken)
{
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath("blue.png")));
    ImageShape offered;
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("blue.png"), kept, {},
                                    [&](const ImageShape &shape) {
                                        offered = shape;
                                        return false;
                                    }),
              DecodeOutcome::Refused);
    EXPECT_EQ(offered.width, 7);
    EXPECT_EQ(offered.height, 5);
    EXPECT_EQ(offered.format, unsigned(IL_RGBA));
    EXPECT_EQ(offered.type, unsigned(IL_HALF));
    expectStillRed();
}

// Nothing that names the user's files, sessions or agents reaches the
// decoder; its limits and its C library's settings do.
TEST_F(IsolatedDecode, TheDecoderGetsOnlyTheEnvironmentItNeeds)
{
    ScopedEnv agent("SSH_AUTH_SOCK", "/run/user/1000/agent.socket");
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "7");
    ScopedEnv tunables("GLIBC_TUNABLES", "glibc.malloc.arena_max=2");
    DecodedImage decoded;
    ASSERT_EQ(loadImageFileIsolated(binary("fake_decoder"), writeFile("env.png", "environment"), decoded),
              DecodeOutcome::Loaded);
    const QByteArray text(static_cast<const char *>(decoded.upload().pixels), decoded.upload().width * 8);
    const QSet<QByteArray> allowed = {"CORVANE_DECODE_TIME_LIMIT", "CORVANE_DECODE_MEMORY_LIMIT",
                                      "CORVANE_DECODE_LARGEST_SIDE", "GLIBC_TUNABLES", "LD_LIBRARY_PATH",
                                      "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};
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
    EXPECT_EQ(loadImageFileIsolated(binary("no-such-decoder"), dir.filePath("red.png"), kept),
              DecodeOutcome::Unavailable);
    expectStillRed();
}

// ---------------------------------------------------------------------------
// The decoder started ahead of need: one process per file, and a fresh one
// for the next file whatever became of the last.

bool running(pid_t pid)
{
    return pid > 0 && kill(pid, 0) == 0;
}

TEST_F(IsolatedDecode, AWarmDecoderServesOneFileAndIsReplaced)
{
    WarmDecoder decoder(binary("corvane-decode"));
    decoder.prepare();
    const pid_t first = decoder.waitingProcess();
    ASSERT_GT(first, 0);
    decoder.prepare();
    EXPECT_EQ(decoder.waitingProcess(), first) << "one waiting decoder is enough";

    DecodedImage image;
    ASSERT_EQ(decoder.decode(dir.filePath("red.png"), image), DecodeOutcome::Loaded);
    EXPECT_EQ(image.upload().width, 3);
    EXPECT_EQ(decoder.waitingProcess(), -1);
    EXPECT_FALSE(running(first)) << "a decoder never takes a second file";

    decoder.prepare();
    const pid_t second = decoder.waitingProcess();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // Killed while it waited: the file goes to a fresh decoder.
    ASSERT_EQ(kill(second, SIGKILL), 0);
    siginfo_t death{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(second), &death, WEXITED | WNOWAIT), 0);
    DecodedImage again;
    EXPECT_EQ(decoder.decode(dir.filePath("red.png"), again), DecodeOutcome::Loaded);
    EXPECT_EQ(again.upload().width, 3);
}

TEST_F(IsolatedDecode, AWarmDecoderIsReplacedAfterACrashAndATimeOut)
{
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "1");
    WarmDecoder decoder(binary("fake_decoder"));
    const struct {
        const char *mode;
        DecodeOutcome outcome;
    } failures[] = {{"segfault", DecodeOutcome::Crashed}, {"sleep", DecodeOutcome::TimedOut},
                    {"spin", DecodeOutcome::TimedOut}};
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.mode);
        decoder.prepare();
        const pid_t failing = decoder.waitingProcess();
        ASSERT_GT(failing, 0);
        EXPECT_EQ(decoder.decode(writeFile("mode", failure.mode), kept), failure.outcome);
        EXPECT_FALSE(running(failing));
        expectStillRed();

        decoder.prepare();
        EXPECT_NE(decoder.waitingProcess(), failing);
        DecodedImage good;
        EXPECT_EQ(decoder.decode(writeFile("mode", "good"), good), DecodeOutcome::Loaded);
        EXPECT_EQ(good.upload().width, 2);
    }
}

TEST_F(IsolatedDecode, AWaitingDecoderStartedUnderOtherLimitsIsNotUsed)
{
    WarmDecoder decoder(binary("fake_decoder"));
    decoder.prepare();
    const pid_t unlimited = decoder.waitingProcess();
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "1");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(decoder.decode(writeFile("mode", "spin"), kept), DecodeOutcome::TimedOut);
    EXPECT_LT(clock.elapsed(), 30000) << "the spin ran under the old limit";
    EXPECT_FALSE(running(unlimited));
}

// The size a decoder notes ahead reaches the viewer while the decoder is
// still at work: storage can be made for it meanwhile.
TEST_F(IsolatedDecode, ASizeNotedAheadIsSeenWhileTheDecoderWorks)
{
    WarmDecoder decoder(binary("fake_decoder"));
    DecodeOutcome failure = DecodeOutcome::Loaded;
    const std::unique_ptr<RunningDecode> running = decoder.start(writeFile("mode", "noted-then-sleep"), failure);
    ASSERT_TRUE(running);
    int width = 0;
    int height = 0;
    QElapsedTimer clock;
    clock.start();
    while (!running->notedSize(width, height) && clock.elapsed() < 10000)
        usleep(2000);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
    EXPECT_FALSE(running->ended());
    running->stop();
    EXPECT_EQ(running->finish(kept), DecodeOutcome::TimedOut);
    expectStillRed();
}

// The real decoder notes the sizes of the kinds of file whose headers give
// it, and only those; the picture it hands over has the size it noted.
TEST_F(IsolatedDecode, TheDecoderNotesTheSizeItDelivers)
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(Qt::blue);
    const struct {
        const char *format;
        bool noted;
    } kinds[] = {{"png", true}, {"jpg", true}, {"bmp", false}};
    WarmDecoder decoder(binary("corvane-decode"));
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.format);
        const QString file = dir.filePath(QStringLiteral("blue.") + kind.format);
        ASSERT_TRUE(image.save(file, kind.format));
        DecodeOutcome failure = DecodeOutcome::Loaded;
        const std::unique_ptr<RunningDecode> running = decoder.start(file, failure);
        ASSERT_TRUE(running);
        QElapsedTimer clock;
        clock.start();
        while (!running->ended() && clock.elapsed() < 30000)
            usleep(2000);
        int width = 0;
        int height = 0;
        EXPECT_EQ(running->notedSize(width, height), kind.noted);
        if (kind.noted) {
            EXPECT_EQ(width, 5);
            EXPECT_EQ(height, 3);
        }
        DecodedImage decoded;
        ASSERT_EQ(running->finish(decoded), DecodeOutcome::Loaded);
        EXPECT_EQ(decoded.upload().width, 5);
        EXPECT_EQ(decoded.upload().height, 3);
    }
}

TEST_F(IsolatedDecode, AWaitingDecoderGoesWithItsOwner)
{
    pid_t waiting = -1;
    {
        WarmDecoder decoder(binary("corvane-decode"));
        decoder.prepare();
        waiting = decoder.waitingProcess();
        ASSERT_TRUE(running(waiting));
    }
    EXPECT_FALSE(running(waiting));
}

} // namespace
