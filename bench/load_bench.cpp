// What opening a file costs against what it cannot cost less than.
//
// For each file the floor is measured in process: DevIL decoding it, the
// upload of the same picture as RGBA half floats into a texture that already
// has its size, and one frame of both panes. Beside it runs the real path,
// a file dropped onto the main window (openImage: the decoder process
// started ahead of need, hand-over, upload, both panes): the first open in a
// fresh process, then later opens with the user's pause between them, for
// which the next decoder has had time to get ready. Memory: the viewer's
// resident size with the window shown and after the first frame, its peak
// during the open, and the decoder's peak.
//
// Each file is measured in a fresh process of its own (this program run again
// with --measure), so that resident sizes and peaks belong to that file
// alone. Runs on a real X server (.ci/run-bench.sh starts one); prints
// everything, asserts nothing, and ends with the goal table.
#include "DropFile.h"
#include "ImageLoader.h"
#include "IsolatedDecode.h"
#include "ModalBoxWatcher.h"
#include "ProcessFigures.h"
#include "RgbaHalf.h"
#include "WholeFile.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <IL/il.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kLargeSide = 4096;
constexpr int kSmallSide = 512;

// A fast, repeatable noise source: the files are the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    // Uniform in [-amplitude, amplitude].
    int next(int amplitude)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % (2u * amplitude + 1)) - amplitude;
    }

private:
    std::uint32_t state_;
};

template <typename T>
T clampTo(int value, int max)
{
    return static_cast<T>(value < 0 ? 0 : value > max ? max : value);
}

// Smooth gradients in every channel with sensor-like noise on top, so that
// the encoder compresses about as well as it would a photograph.
QImage rgba16Picture(int side)
{
    QImage image(side, side, QImage::Format_RGBA64);
    Noise noise(12345);
    for (int y = 0; y < side; ++y) {
        auto *row = reinterpret_cast<quint16 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int r = static_cast<int>(65535.0 * x / side);
            const int g = static_cast<int>(65535.0 * y / side);
            const int b = static_cast<int>(65535.0 * (x + y) / (2.0 * side));
            row[4 * x + 0] = clampTo<quint16>(r + noise.next(300), 65535);
            row[4 * x + 1] = clampTo<quint16>(g + noise.next(300), 65535);
            row[4 * x + 2] = clampTo<quint16>(b + noise.next(300), 65535);
            row[4 * x + 3] = 65535;
        }
    }
    return image;
}

// A sky-like vertical gradient with a warmer horizon and grain.
QImage rgb8Picture(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    Noise noise(777);
    for (int y = 0; y < side; ++y) {
        uchar *row = image.scanLine(y);
        const double t = double(y) / side;
        for (int x = 0; x < side; ++x) {
            const double s = double(x) / side;
            row[3 * x + 0] = clampTo<uchar>(int(60 + 170 * t + 20 * s) + noise.next(4), 255);
            row[3 * x + 1] = clampTo<uchar>(int(110 + 100 * t) + noise.next(4), 255);
            row[3 * x + 2] = clampTo<uchar>(int(230 - 90 * t) + noise.next(4), 255);
        }
    }
    return image;
}

// 256 colours along a gradient, indices dithered: the one kind of file the
// viewer converts (to RGBA floats) before the upload.
QImage palettePicture(int side)
{
    QImage image(side, side, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, 255 - i, (i * 3) % 256));
    image.setColorTable(table);
    Noise noise(4242);
    for (int y = 0; y < side; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < side; ++x)
            row[x] = clampTo<uchar>((x + y) * 255 / (2 * side) + noise.next(3), 255);
    }
    return image;
}

constexpr int kLargeRuns = 5;
constexpr int kSmallRuns = 15;
// Between two opens, as a user takes at least: the next decoder gets ready.
constexpr int kPauseMs = 400;

double peakSelfMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double millisecondsOf(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The file's pixels as RGBA halves, decoded in process: what the floor's
// upload sends.
std::vector<Half> halvesOfFile(const QString &file, int &width, int &height)
{
    PixelUpload upload;
    std::vector<Half> halves;
    if (!loadImageFile(file, upload))
        return halves;
    const RgbaHalfRows rows(upload);
    width = rows.width();
    height = rows.height();
    halves.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        rows.convertRow(y, halves.data() + std::size_t(y) * width * 4);
    return halves;
}

// DevIL decoding the file in this process, into an image of its own.
double inProcessDecodeMs(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    const ILuint image = ilGenImage();
    ilBindImage(image);
    bool decoded = false;
    const double ms = millisecondsOf([&] {
        WholeFile wholeFile;
        decoded = wholeFile.open(name) && decodeImageBytes(name, wholeFile.bytes());
    });
    ilBindImage(0);
    ilDeleteImage(image);
    return decoded ? ms : -1.0;
}

double highWaterMiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The decoder's own high-water mark, sampled while it works. Its rusage peak
// cannot be used: a process started with vfork and exec inherits the
// peak of the viewer it was started from.
double decoderPeakMiB(const QString &file)
{
    WarmDecoder decoder(QCoreApplication::applicationDirPath() + "/corvane-decode");
    decoder.prepare();
    const pid_t pid = decoder.waitingProcess();
    double peak = 0;
    DecodedImage image;
    decoder.decode(file, image, [&] { peak = std::max(peak, highWaterMiB(pid)); });
    return peak;
}

// One file in a fresh main window: the real path first, then the floor.
// Prints a RESULT line for the table.
int measure(const QString &file, int runs)
{
    const ModalBoxWatcher boxWatcher;
    auto window = std::make_unique<zpvViewerWin>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    pause(kPauseMs);
    auto *left = window->findChild<zpvGLWidget *>("Image10BWidget");
    auto *right = window->findChild<zpvGLWidget *>("Image8BWidget");
    const QString name = QFileInfo(file).fileName();
    std::printf("  %s (panes %dx%d, left %d bits)\n", qPrintable(name), left->width(), left->height(),
                left->bitsPerChannel());

    const double shownMiB = residentMiB();
    const unsigned before = window->viewer()->imagesTaken();
    const double firstMs = millisecondsOf([&] { dropFile(window.get(), file); });
    if (window->viewer()->imagesTaken() == before) {
        std::printf("    the file did not open\n");
        return 1;
    }
    const double frameMiB = residentMiB();
    const double peakMiB = peakSelfMiB();
    std::printf("    first open in this process            %9.1f ms\n", firstMs);
    std::printf("    resident: window shown %.1f MiB, after the first frame %.1f MiB, peak %.1f MiB\n", shownMiB,
                frameMiB, peakMiB);

    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        pause(kPauseMs);
        opens.push_back(millisecondsOf([&] { dropFile(window.get(), file); }));
    }
    const double realMs = median(opens);
    std::printf("    later opens, median of %2d             %9.1f ms   (min %.1f)\n", runs, realMs,
                *std::min_element(opens.begin(), opens.end()));

    int width = 0;
    int height = 0;
    const std::vector<Half> halves = halvesOfFile(file, width, height);
    std::vector<double> decodes;
    std::vector<double> uploads;
    std::vector<double> frames;
    for (int run = 0; run < runs; ++run) {
        decodes.push_back(inProcessDecodeMs(file));
        right->makeCurrent();
        uploads.push_back(millisecondsOf([&] {
            window->viewer()->setImage(width, height, halves.data(), GL_RGBA, GL_HALF_FLOAT);
            glFinish();
        }));
        frames.push_back(millisecondsOf([&] {
            left->render();
            right->render();
        }));
    }
    const double decodeMs = median(decodes);
    const double uploadMs = median(uploads);
    const double frameMs = median(frames);
    const double floorMs = decodeMs + uploadMs + frameMs;
    std::printf("    floor: decode %.1f + upload %.1f + frame %.1f = %.1f ms\n", decodeMs, uploadMs, frameMs,
                floorMs);
    const double textureMiB = width * double(height) * 8 / 1048576.0;
    const double decoderMiB = decoderPeakMiB(file);
    std::printf("    decoder peak                          %9.1f MiB\n", decoderMiB);
    std::printf("RESULT %s %d %d %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", qPrintable(name), width, height,
                decodeMs, floorMs, realMs, firstMs, shownMiB, frameMiB, peakMiB, decoderMiB, textureMiB);
    return 0;
}

struct Result {
    QString name;
    int width = 0;
    int height = 0;
    double decodeMs = 0;
    double floorMs = 0;
    double realMs = 0;
    double firstMs = 0;
    double shownMiB = 0;
    double frameMiB = 0;
    double peakMiB = 0;
    double decoderPeakMiB = 0;
    double textureMiB = 0;
    bool ok = false;
};

Result runChild(const QString &file, int runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--measure", file, QString::number(runs)});
    child.waitForFinished(-1);
    Result result;
    for (const QByteArray &line : child.readAll().split('\n')) {
        if (!line.startsWith("RESULT ")) {
            if (!line.isEmpty())
                std::printf("%s\n", line.constData());
            continue;
        }
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 13)
            continue;
        result.name = QString::fromUtf8(f[1]);
        result.width = f[2].toInt();
        result.height = f[3].toInt();
        double *values[] = {&result.decodeMs, &result.floorMs, &result.realMs, &result.firstMs,
                            &result.shownMiB, &result.frameMiB, &result.peakMiB, &result.decoderPeakMiB,
                            &result.textureMiB};
        for (int i = 0; i < 9; ++i)
            *values[i] = f[4 + i].toDouble();
        result.ok = true;
    }
    std::fflush(stdout);
    return result;
}

// Writes the picture once: with CORVANE_BENCH_FILES naming a folder, files
// already there from an earlier run are reused (the 16-bit PNG alone takes
// its encoder a minute).
QString saveTimed(const std::function<QImage()> &picture, const QString &path, const char *format, int quality = -1)
{
    if (QFileInfo::exists(path)) {
        std::printf("  reusing %-20s %8.1f MiB\n", qPrintable(QFileInfo(path).fileName()),
                    QFileInfo(path).size() / 1048576.0);
        return path;
    }
    const double ms = millisecondsOf([&] { picture().save(path, format, quality); });
    std::printf("  wrote %-22s %8.1f MiB in %7.0f ms\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1048576.0, ms);
    return path;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void printTable(const std::vector<std::pair<Result, double>> &results)
{
    std::printf("\nGoal table (times: medians; ratio = later opens / floor)\n");
    std::printf("%-18s %9s %9s %7s %-22s %9s | %-44s %s\n", "file", "floor ms", "real ms", "ratio", "goal",
                "first ms", "memory MiB (shown > frame, peak; decoder)", "memory goals");
    for (const auto &entry : results) {
        const Result &r = entry.first;
        if (!r.ok) {
            std::printf("%-18s failed\n", qPrintable(r.name));
            continue;
        }
        const double ratio = r.realMs / r.floorMs;
        char goal[64];
        bool timeMet = false;
        if (entry.second > 0) {
            std::snprintf(goal, sizeof goal, "<= %.2fx %s", entry.second, verdict(ratio <= entry.second));
            timeMet = ratio <= entry.second;
        } else {
            std::snprintf(goal, sizeof goal, "<= dec+10 (%.0f) %s", r.decodeMs + 10,
                          verdict(r.realMs <= r.decodeMs + 10));
            timeMet = r.realMs <= r.decodeMs + 10;
        }
        static_cast<void>(timeMet);
        const double frameLimit = r.shownMiB + r.textureMiB + 32;
        const double peakLimit = frameLimit + r.textureMiB;
        const double decoderLimit = r.textureMiB + 64;
        char memory[64];
        std::snprintf(memory, sizeof memory, "%.0f > %.0f, %.0f; %.0f", r.shownMiB, r.frameMiB, r.peakMiB,
                      r.decoderPeakMiB);
        std::printf("%-18s %9.1f %9.1f %7.2f %-22s %9.1f | %-44s frame<=%.0f %s, peak<=%.0f %s, decoder<=%.0f %s\n",
                    qPrintable(r.name), r.floorMs, r.realMs, ratio, goal, r.firstMs, memory, frameLimit,
                    verdict(r.frameMiB <= frameLimit), peakLimit, verdict(r.peakMiB <= peakLimit), decoderLimit,
                    verdict(r.decoderPeakMiB <= decoderLimit));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The children's figures go through the same pipe: keep them in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == "--measure") {
        initImageLibrary();
        const int code = measure(args[2], args[3].toInt());
        std::fflush(stdout);
        return code;
    }

    QTemporaryDir scratch;
    const QString kept = qEnvironmentVariable("CORVANE_BENCH_FILES");
    const QDir dir(kept.isEmpty() ? scratch.path() : kept);
    if (!scratch.isValid() || !dir.mkpath("."))
        return 1;
    std::printf("Generating the files (%d x %d, gradients with noise)\n", kLargeSide, kLargeSide);
    const QString jpeg = saveTimed([] { return rgb8Picture(kLargeSide); }, dir.filePath("rgb8-4096.jpg"), "JPG", 90);
    const QString png16 = saveTimed([] { return rgba16Picture(kLargeSide); }, dir.filePath("rgba16-4096.png"), "PNG");
    const QString palette = saveTimed([] { return palettePicture(kLargeSide); }, dir.filePath("palette-4096.png"), "PNG");
    const QString small = saveTimed([] { return rgba16Picture(kSmallSide); }, dir.filePath("rgba16-512.png"), "PNG");

    std::printf("\nEach file in a fresh process\n");
    std::vector<std::pair<Result, double>> results;
    results.emplace_back(runChild(jpeg, kLargeRuns), 1.5);
    results.emplace_back(runChild(png16, kLargeRuns), 1.15);
    results.emplace_back(runChild(palette, kLargeRuns), 1.5);
    results.emplace_back(runChild(small, kSmallRuns), 0.0);
    printTable(results);
    std::fflush(stdout);
    bool ok = true;
    for (const auto &entry : results)
        ok = ok && entry.first.ok;
    return ok ? 0 : 1;
}
