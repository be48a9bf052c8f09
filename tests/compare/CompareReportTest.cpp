// `corvane --compare-report A B [--threshold T]` as a script runs it: the
// real program in a process of its own, with no display of any kind in its
// environment, on files the test writes.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// The pair: the reference brighter in red by one 10-bit code in its
// left half and by eight in its right half; green, blue and alpha alike.
constexpr int kSide = 64;
const char *const kPairReport =
    "size 64 64 reference 64 64\n"
    "R mean-error -0.004399 mean-absolute-error 0.004399 rmse 0.005573 psnr 45.08 max-absolute-error 0.007820 at "
    "32 0\n"
    "G mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error 0.000000 at 0 0\n"
    "B mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error 0.000000 at 0 0\n"
    "A mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error 0.000000 at 0 0\n"
    "texels-differing-10-bit 4096\n"
    "texels-differing-8-bit 2048\n";

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class CompareReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Red 0 against 1/1023 and 8/1023 as floats: their halves are within
        // 1e-9 of them, so the figures are those of the codes themselves.
        ASSERT_TRUE(floats(kSide, kSide, [](int, int) { return 0.0f; }).save(path("picture.tif"), "tiff"));
        ASSERT_TRUE(floats(kSide, kSide, [](int x, int) { return (x < kSide / 2 ? 1.0f : 8.0f) / 1023.0f; })
                        .save(path("reference.tif"), "tiff"));
        // The same pair as 16-bit codes, the nearest to one and eight 10-bit
        // codes: 64 and 512 of 65535.
        ASSERT_TRUE(codes16(kSide, kSide, [](int, int) { return 0; }).save(path("picture.png")));
        ASSERT_TRUE(codes16(kSide, kSide, [](int x, int) { return x < kSide / 2 ? 64 : 512; })
                        .save(path("reference.png")));
        // Taller than the picture, equal to it where they overlap, white below.
        ASSERT_TRUE(codes16(kSide, kSide + 16, [](int, int y) { return y < kSide ? 0 : 65535; })
                        .save(path("taller.png")));
        QFile notes(path("notes.png"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not an image at all\n");
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Red from `red`, green 0.5, blue 0.25, alpha 1.
    static QImage floats(int width, int height, const std::function<float(int, int)> &red)
    {
        QImage image(width, height, QImage::Format_RGBA32FPx4);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<float *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                row[4 * x] = red(x, y);
                row[4 * x + 1] = 0.5f;
                row[4 * x + 2] = 0.25f;
                row[4 * x + 3] = 1.0f;
            }
        }
        return image;
    }

    // Red from `red`, green and blue half way, opaque, as 16-bit codes.
    static QImage codes16(int width, int height, const std::function<int(int, int)> &red)
    {
        QImage image(width, height, QImage::Format_RGBA64);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = QRgba64::fromRgba64(quint16(red(x, y)), 32768, 32768, 65535);
        }
        return image;
    }

    Outcome report(const QStringList &arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(dir.path());
        program.start(QCoreApplication::applicationDirPath() + "/corvane", arguments);
        Outcome run;
        if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the report did not end by itself";
            return run;
        }
        run.exitCode = program.exitCode();
        run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(program.readAllStandardError());
        return run;
    }

    QTemporaryDir dir;
};

TEST_F(CompareReport, PrintsTheFiguresOfTheOneAndEightCodePair)
{
    const Outcome run = report({"--compare-report", "picture.tif", "reference.tif"});
    EXPECT_EQ(run.out.toStdString(), kPairReport);
    EXPECT_EQ(run.err, QString());
    // The largest error, 8/1023, is above the default threshold of 0.
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(CompareReport, ExitCodeFollowsTheThreshold)
{
    const struct {
        const char *threshold;
        int exitCode;
    } cases[] = {{"0.0079", 0}, {"0.0078", 1}, {"1", 0}, {"0", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.threshold);
        // Options count wherever they stand.
        const Outcome run = report({"picture.tif", "--threshold", c.threshold, "--compare-report", "reference.tif"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.toStdString(), kPairReport);
    }
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST_F(CompareReport, SixteenBitFilesGiveTheFiguresOfTheirHalves)
{
    // 64 and 512 of 65535 are handed over as the halves 2^-10 and 2^-7, half
    // the texels each: the figures of those two errors.
    const double d1 = std::ldexp(1.0, -10);
    const double d8 = std::ldexp(1.0, -7);
    const double rmse = std::sqrt((d1 * d1 + d8 * d8) / 2);
    const std::string red = "R mean-error " + fixed(-(d1 + d8) / 2, 6) + " mean-absolute-error "
                          + fixed((d1 + d8) / 2, 6) + " rmse " + fixed(rmse, 6) + " psnr "
                          + fixed(-20 * std::log10(rmse), 2) + " max-absolute-error " + fixed(d8, 6) + " at 32 0";
    const Outcome run = report({"--compare-report", "picture.png", "reference.png"});
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], "size 64 64 reference 64 64");
    EXPECT_EQ(lines[1].toStdString(), red);
    EXPECT_EQ(lines[2], "G mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf "
                        "max-absolute-error 0.000000 at 0 0");
    EXPECT_EQ(lines[5], "texels-differing-10-bit 4096");
    EXPECT_EQ(lines[6], "texels-differing-8-bit 2048");
}

TEST_F(CompareReport, AReferenceOfAnotherSizeIsComparedOverTheOverlap)
{
    const Outcome run = report({"--compare-report", "picture.png", "taller.png"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QStringList lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], "size 64 64 reference 64 80");
    EXPECT_EQ(lines[1], "R mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf "
                        "max-absolute-error 0.000000 at 0 0");
    EXPECT_EQ(lines[6], "texels-differing-8-bit 0");
}

// Nothing on standard output, exit code 2 and the reason on standard error,
// in the viewer's words for a file.
TEST_F(CompareReport, RefusesFilesItCannotReadAndBadArguments)
{
    const struct {
        QStringList arguments;
        const char *reason;
    } cases[] = {
        {{"--compare-report", "picture.png", "missing.png"}, "missing.png: The file cannot be read: it does not exist."},
        {{"--compare-report", "missing.png", "picture.png"}, "missing.png: The file cannot be read: it does not exist."},
        {{"--compare-report", "notes.png", "picture.png"}, "notes.png: It is not an image this program can decode."},
        {{"--compare-report", "picture.png", "."}, "The file cannot be read: it is a folder."},
        {{"--compare-report", "picture.png"}, "--compare-report takes two files, the picture and its reference."},
        {{"--compare-report", "a.png", "b.png", "c.png"}, "--compare-report takes two files"},
        {{"--compare-report", "picture.png", "picture.png", "--threshold", "-0.5"},
         "--threshold takes a number of 0 or more, not '-0.5'."},
        {{"--compare-report", "picture.png", "picture.png", "--threshold", "nan"}, "--threshold takes a number"},
        {{"--compare-report", "picture.png", "picture.png", "--threshold"}, "Missing value after '--threshold'."},
        {{"--threshold", "0.1", "picture.png"}, "--threshold goes with --compare-report."},
        {{"--compare-report", "picture.png", "picture.png", "--zoom", "1"}, "--compare-report shows nothing"},
        {{"--compare-report", "picture.png", "picture.png", "--reference", "picture.png"},
         "--compare-report shows nothing"},
        {{"--compare-report", "picture.png", "picture.png", "--bogus"}, "Unknown option 'bogus'."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = report(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
    }
}

TEST_F(CompareReport, HelpNamesTheReportAndItsThreshold)
{
    const Outcome run = report({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("--compare-report <A> <B>"));
    EXPECT_TRUE(run.out.contains("--threshold <T>"));
}

} // namespace
