// What opening a file costs against what it cannot cost less than.
//
// For each file the floor is measured in process: DevIL decoding it, the
// upload of the same picture as RGBA half floats into a texture that already
// has its size, and one frame of both panes. Beside it runs the real path,
// a file dropped onto the main window (openImage: the decoder process
// started ahead of need, hand-over, upload, both panes): the first open in a
// fresh process, then later opens with the user's pause between them, for
// which the next decoder has had time to get ready, and opens that follow a
// picture of another size, whose texture storage cannot be reused. Memory:
// the viewer's resident size with the window shown and after the first
// frame, its peak during the open, and the decoder's peak.
//
// Each file is measured in a fresh process of its own (this program run again
// with --measure), so that resident sizes and peaks belong to that file
// alone.
//
// Start-up: the viewer started afresh, from just before its start to the
// moment both panes have put the grey quad on the screen, and, started as
// `corvane FILE`, the picture; against the floor of bare_gl_window (a depth-30
// GLX window shown and cleared), timed the same way. Both programs note their
// frames on standard error with CORVANE_FRAME_TIMES set. The empty window's
// resident size against the bare window's. And `corvane FILE` against feh
// and nsxiv showing the same file, each timed to its last change on the
// screen by a watcher that compares the screen every 5 ms (ScreenWatch).
//
// First it prints what memory no program has touched costs this machine
// (FreshMemoryCost.h): on a virtual machine it can hold several stages.
//
// Runs on a real X server (.ci/run-bench.sh starts one); prints everything,
// asserts nothing, and ends with the goal tables.
#include "DropFile.h"
#include "FreshMemoryCost.h"
#include "ImageLoader.h"
#include "IsolatedDecode.h"
#include "ModalBoxWatcher.h"
#include "ProcessFigures.h"
#include "ScreenWatch.h"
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
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <IL/il.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
QImage rgb8Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    Noise noise(777);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        const double t = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double s = double(x) / width;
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
constexpr int kLaunchRuns = 5;
// The picture an open of another size follows: narrow and tall, as a ramp
// or a strip of patches often is.
constexpr int kOtherWidth = 64;
constexpr int kOtherHeight = 1024;
// The rows of a 4096-wide picture the decoder converts into one window of
// its result, the band it notes ready at a time.
constexpr int kBandRows = 64;
// Between two opens, as a user takes at least: the next decoder gets ready.
constexpr int kPauseMs = 400;
// Any later open, against decode + upload + frame; 16-bit PNGs closer.
constexpr double kLaterOpenGoal = 1.3;
constexpr double kSixteenBitGoal = 1.1;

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

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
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

// Which panes have drawn since the renderer took its last image: how an
// open is seen to have reached the screen, whether the window opens a file
// before the drop returns or later, in the background.
class PictureFrames {
public:
    explicit PictureFrames(zpvViewerWin *window)
        : window_(window), panes_({window->findChild<zpvGLWidget *>("Image10BWidget"),
                                   window->findChild<zpvGLWidget *>("Image8BWidget")})
    {
        for (zpvGLWidget *pane : panes_)
            pane->addSwapListener([this, pane](bool) {
                if (window_->viewer()->imagesTaken() != imagesSeen_)
                    drawn_.insert(pane);
                if (loop_ && allDrawn())
                    loop_->quit();
            });
    }

    // Drops `file` on the window and returns the milliseconds until both
    // panes have drawn it, or -1 when it did not open.
    double openByDrop(const QString &file)
    {
        imagesSeen_ = window_->viewer()->imagesTaken();
        drawn_.clear();
        QElapsedTimer clock;
        clock.start();
        dropFile(window_, file);
        if (!allDrawn()) {
            QEventLoop loop;
            loop_ = &loop;
            // Past the decoder's own time limit and the viewer's margin.
            QTimer::singleShot(70000, &loop, &QEventLoop::quit);
            loop.exec();
            loop_ = nullptr;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        return allDrawn() ? ms : -1.0;
    }

private:
    bool allDrawn() const { return !panes_.isEmpty() && drawn_.size() == std::size_t(panes_.size()); }

    zpvViewerWin *window_;
    QList<zpvGLWidget *> panes_;
    unsigned imagesSeen_ = 0;
    std::set<zpvGLWidget *> drawn_;
    QEventLoop *loop_ = nullptr;
};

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

// The stages of the real path, each timed on its own: the decoder's round
// trip (a waiting decoder's decode, conversion and hand-over, and the
// adoption of its result), the conversion to halves alone, storage made
// ahead from the noted size, the upload into that storage and into
// storage made by the upload itself, and one frame. With bands: their
// uploads while the decoder works, in bands of kBandRows rows, and what is
// left to upload once it ends, the last band.
void printStages(const QString &file, int width, int height, const std::vector<Half> &halves, zpvViewerWin *window,
                 int runs)
{
    auto *left = window->findChild<zpvGLWidget *>("Image10BWidget");
    auto *right = window->findChild<zpvGLWidget *>("Image8BWidget");
    zpvViewer *viewer = window->viewer();
    WarmDecoder decoder(QCoreApplication::applicationDirPath() + "/corvane-decode");
    PixelUpload upload;
    loadImageFile(file, upload);
    const RgbaHalfRows rows(upload);
    std::vector<Half> converted(halves.size());
    const std::vector<Half> otherHalves(std::size_t(kOtherWidth) * kOtherHeight * 4);
    std::vector<double> roundTrips, conversions, storages, intoPrepared, intoFresh, frames, bands, afterBands;
    for (int run = 0; run < runs; ++run) {
        decoder.prepare();
        pause(kPauseMs);
        DecodedImage image;
        roundTrips.push_back(millisecondsOf([&] { decoder.decode(file, image); }));
        conversions.push_back(millisecondsOf([&] {
            for (int y = 0; y < height; ++y)
                rows.convertRow(y, converted.data() + std::size_t(y) * width * 4);
        }));
        right->makeCurrent();
        viewer->setImage(kOtherWidth, kOtherHeight, otherHalves.data(), GL_RGBA, GL_HALF_FLOAT);
        storages.push_back(millisecondsOf([&] {
            viewer->prepareStorage(width, height);
            glFinish();
        }));
        intoPrepared.push_back(millisecondsOf([&] {
            viewer->setImage(width, height, halves.data(), GL_RGBA, GL_HALF_FLOAT);
            glFinish();
        }));
        viewer->setImage(kOtherWidth, kOtherHeight, otherHalves.data(), GL_RGBA, GL_HALF_FLOAT);
        viewer->prepareStorage(width, height);
        glFinish();
        const int lastBand = std::max(0, height - kBandRows);
        const std::size_t rowHalves = std::size_t(width) * 4;
        bands.push_back(millisecondsOf([&] {
            for (int first = 0; first < lastBand; first += kBandRows)
                viewer->fillPreparedRows(false, width, first, std::min(kBandRows, lastBand - first),
                                         halves.data() + first * rowHalves);
            glFinish();
        }));
        afterBands.push_back(millisecondsOf([&] {
            viewer->setImage(width, height, halves.data(), GL_RGBA, GL_HALF_FLOAT);
            glFinish();
        }));
        viewer->setImage(kOtherWidth, kOtherHeight, otherHalves.data(), GL_RGBA, GL_HALF_FLOAT);
        intoFresh.push_back(millisecondsOf([&] {
            viewer->setImage(width, height, halves.data(), GL_RGBA, GL_HALF_FLOAT);
            glFinish();
        }));
        frames.push_back(millisecondsOf([&] {
            left->render();
            right->render();
        }));
    }
    std::printf("    stages: decoder round trip %.1f, conversion %.1f, storage ahead %.1f, upload into it %.1f, "
                "upload into fresh storage %.1f, frame %.1f ms\n",
                median(roundTrips), median(conversions), median(storages), median(intoPrepared), median(intoFresh),
                median(frames));
    std::printf("    bands of %d rows: their uploads while decoding %.1f, the last band's after the decode %.1f ms\n",
                kBandRows, median(bands), median(afterBands));
}

// One file in a fresh main window: the real path first, then the floor.
// Prints a RESULT line for the table.
int measure(const QString &file, const QString &otherFile, int runs)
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
    PictureFrames pictureFrames(window.get());
    const double firstMs = pictureFrames.openByDrop(file);
    if (firstMs < 0) {
        std::printf("    the file did not open\n");
        return 1;
    }
    // At rest: the decoder's pages go on a thread of their own once the
    // texture has the picture, and may still be going as the panes draw.
    pause(kPauseMs);
    const double frameMiB = residentMiB();
    const double peakMiB = peakSelfMiB();
    std::printf("    first open in this process            %9.1f ms\n", firstMs);
    std::printf("    resident: window shown %.1f MiB, after the first frame %.1f MiB, peak %.1f MiB\n", shownMiB,
                frameMiB, peakMiB);

    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        pause(kPauseMs);
        opens.push_back(pictureFrames.openByDrop(file));
    }
    const double realMs = median(opens);
    std::printf("    later opens, median of %2d             %9.1f ms   (min %.1f)\n", runs, realMs,
                *std::min_element(opens.begin(), opens.end()));

    std::vector<double> afterOther;
    for (int run = 0; run < runs; ++run) {
        pause(kPauseMs);
        if (pictureFrames.openByDrop(otherFile) < 0) {
            std::printf("    the picture of another size did not open\n");
            return 1;
        }
        pause(kPauseMs);
        afterOther.push_back(pictureFrames.openByDrop(file));
    }
    const double otherMs = median(afterOther);
    std::printf("    after a %dx%d picture, median of %2d  %9.1f ms   (min %.1f)\n", kOtherWidth, kOtherHeight,
                runs, otherMs, *std::min_element(afterOther.begin(), afterOther.end()));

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
    printStages(file, width, height, halves, window.get(), runs);
    const double textureMiB = width * double(height) * 8 / 1048576.0;
    const double decoderMiB = decoderPeakMiB(file);
    std::printf("    decoder peak                          %9.1f MiB\n", decoderMiB);
    std::printf("RESULT %s %d %d %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", qPrintable(name), width,
                height, decodeMs, floorMs, realMs, firstMs, shownMiB, frameMiB, peakMiB, decoderMiB, textureMiB,
                otherMs);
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
    double afterOtherMs = 0;
    bool ok = false;
};

Result runChild(const QString &file, const QString &otherFile, int runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--measure", file, otherFile, QString::number(runs)});
    child.waitForFinished(-1);
    Result result;
    for (const QByteArray &line : child.readAll().split('\n')) {
        if (!line.startsWith("RESULT ")) {
            if (!line.isEmpty())
                std::printf("%s\n", line.constData());
            continue;
        }
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 14)
            continue;
        result.name = QString::fromUtf8(f[1]);
        result.width = f[2].toInt();
        result.height = f[3].toInt();
        double *values[] = {&result.decodeMs, &result.floorMs, &result.realMs, &result.firstMs,
                            &result.shownMiB, &result.frameMiB, &result.peakMiB, &result.decoderPeakMiB,
                            &result.textureMiB, &result.afterOtherMs};
        for (int i = 0; i < 10; ++i)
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
    std::printf("\nGoal table (times: medians; ratio = opens / floor; \"after other\": opens that follow a %dx%d "
                "picture)\n",
                kOtherWidth, kOtherHeight);
    std::printf("%-18s %9s %9s %7s %-22s %9s %7s %9s | %-44s %s\n", "file", "floor ms", "real ms", "ratio", "goal",
                "after ms", "ratio", "first ms", "memory MiB (shown > frame, peak; decoder)", "memory goals");
    for (const auto &entry : results) {
        const Result &r = entry.first;
        if (!r.ok) {
            std::printf("%-18s failed\n", qPrintable(r.name));
            continue;
        }
        const double ratio = r.realMs / r.floorMs;
        const double otherRatio = r.afterOtherMs / r.floorMs;
        char goal[64];
        if (entry.second > 0) {
            std::snprintf(goal, sizeof goal, "<= %.2fx %s", entry.second,
                          verdict(ratio <= entry.second && otherRatio <= entry.second));
        } else {
            std::snprintf(goal, sizeof goal, "<= dec+10 (%.0f) %s", r.decodeMs + 10,
                          verdict(std::max(r.realMs, r.afterOtherMs) <= r.decodeMs + 10));
        }
        const double frameLimit = r.shownMiB + r.textureMiB + 32;
        const double peakLimit = frameLimit + r.textureMiB;
        const double decoderLimit = r.textureMiB + 64;
        char memory[64];
        std::snprintf(memory, sizeof memory, "%.0f > %.0f, %.0f; %.0f", r.shownMiB, r.frameMiB, r.peakMiB,
                      r.decoderPeakMiB);
        std::printf("%-18s %9.1f %9.1f %7.2f %-22s %9.1f %7.2f %9.1f | %-44s frame<=%.0f %s, peak<=%.0f %s, "
                    "decoder<=%.0f %s\n",
                    qPrintable(r.name), r.floorMs, r.realMs, ratio, goal, r.afterOtherMs, otherRatio, r.firstMs,
                    memory, frameLimit, verdict(r.frameMiB <= frameLimit), peakLimit,
                    verdict(r.peakMiB <= peakLimit), decoderLimit, verdict(r.decoderPeakMiB <= decoderLimit));
    }
}

struct FrameTiming {
    double ms = -1;           // -1: not every pane drew within a minute
    double residentMiB = 0;   // a moment after that frame
    // The start-up stages the viewer notes, in the order reached, each the
    // milliseconds from the start (bare_gl_window notes none).
    std::vector<std::pair<QByteArray, double>> stages;
};

// A moment for what a program does right after its first frame to settle,
// before its resident size is read.
constexpr int kSettleMs = 500;

// Starts `program` with CORVANE_FRAME_TIMES set and returns the milliseconds
// from just before its start until each of its `panes` panes has put on the
// screen a frame drawn with at least `images` images taken (FrameTimes), and
// its resident size a moment later. The program is stopped then.
FrameTiming launchToFrame(const QString &program, const QStringList &arguments, unsigned images, int panes)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_FRAME_TIMES", "1");
    child.setProcessEnvironment(environment);
    child.setReadChannel(QProcess::StandardError);
    std::map<QByteArray, long long> firstFrame;  // by pane
    std::vector<std::pair<QByteArray, double>> stages;
    const long long start = monotonicNs();
    child.start(program, arguments);
    QElapsedTimer limit;
    limit.start();
    while (int(firstFrame.size()) < panes && limit.elapsed() < 60000) {
        if (!child.canReadLine() && !child.waitForReadyRead(100)) {
            if (child.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> fields = child.readLine().trimmed().split(' ');
            if (fields.size() >= 3 && fields[0] == "frame" && fields[2].toUInt() >= images)
                firstFrame.emplace(fields.value(3), fields[1].toLongLong());
            else if (fields.size() == 3 && fields[0] == "stage")
                stages.emplace_back(fields[2], (fields[1].toLongLong() - start) / 1e6);
        }
    }
    FrameTiming timing;
    timing.stages = std::move(stages);
    if (int(firstFrame.size()) == panes) {
        long long last = 0;
        for (const auto &frame : firstFrame)
            last = std::max(last, frame.second);
        timing.ms = (last - start) / 1e6;
        child.waitForFinished(kSettleMs);
        timing.residentMiB = residentMiBOf(child.processId());
    }
    stopChild(child);
    return timing;
}

// The viewers `corvane FILE` is held against, timed by the same screen
// watcher; those not installed are named and left out.
const char *const kOtherViewers[] = {"feh", "nsxiv"};
constexpr int kOtherViewerCount = 2;

struct LaunchResult {
    double bareMs = -1;
    double greyMs = -1;
    double pictureMs = -1;        // as the viewer notes its frames
    double bareMiB = 0;
    double emptyMiB = 0;          // the viewer's empty window
    double watchedMs = -1;        // the picture, as the screen watcher sees it
    double watchedMiB = 0;
    double otherMs[kOtherViewerCount] = {-1, -1};
    double otherMiB[kOtherViewerCount] = {0, 0};
};

double medianOrFailed(const std::vector<double> &values)
{
    const bool failed = values.empty() || std::any_of(values.begin(), values.end(), [](double v) { return v < 0; });
    return failed ? -1 : median(values);
}

// Where the time before a first frame goes: each stage the viewer noted, as
// the median over `runs` of its milliseconds from the start, in the order
// reached, then the frame itself.
void printStartupStages(const char *what, const std::vector<FrameTiming> &runs)
{
    std::vector<QByteArray> order;
    std::map<QByteArray, std::vector<double>> reached;
    std::vector<double> frames;
    for (const FrameTiming &run : runs) {
        frames.push_back(run.ms);
        for (const auto &stage : run.stages) {
            if (std::find(order.begin(), order.end(), stage.first) == order.end())
                order.push_back(stage.first);
            reached[stage.first].push_back(stage.second);
        }
    }
    std::printf("  %s, stages (median ms from the start):", what);
    for (const QByteArray &stage : order)
        std::printf(" %s %.1f,", stage.constData(), median(reached[stage]));
    std::printf(" frame %.1f\n", medianOrFailed(frames));
}

// The bare window, the viewer's grey quad and `corvane FILE`'s picture, then
// the same file in the viewer and in each other viewer as the screen watcher
// sees it, in turn, so that a change in the machine's load falls on all alike.
LaunchResult measureLaunches(const QString &file)
{
    const QString bin = QCoreApplication::applicationDirPath();
    QString others[kOtherViewerCount];
    for (int i = 0; i < kOtherViewerCount; ++i) {
        others[i] = QStandardPaths::findExecutable(kOtherViewers[i]);
        if (others[i].isEmpty())
            std::printf("%s is missing (bash .ci/setup.sh installs it): launch to the picture is held against the "
                        "others only\n",
                        kOtherViewers[i]);
    }
    ScreenWatch watch;
    if (!watch.ready())
        std::printf("the screen watcher cannot open the display\n");
    std::vector<double> bare, grey, picture, watched, bareMiB, emptyMiB, watchedMiB;
    std::vector<double> other[kOtherViewerCount], otherMiB[kOtherViewerCount];
    std::vector<FrameTiming> greyRuns, pictureRuns;
    std::printf("\nStart-up, a fresh process each time (ms; MiB resident)\n");
    std::printf("  %-5s %-17s %-17s %9s | screen watcher, %s:\n", "", "bare window", "grey quad", "picture",
                qPrintable(QFileInfo(file).fileName()));
    for (int run = 0; run < kLaunchRuns; ++run) {
        const FrameTiming bareRun = launchToFrame(bin + "/bare_gl_window", {"--stay"}, 0, 1);
        const FrameTiming greyRun = launchToFrame(bin + "/corvane", {}, 0, 2);
        const FrameTiming pictureRun = launchToFrame(bin + "/corvane", {file}, 1, 2);
        bare.push_back(bareRun.ms);
        bareMiB.push_back(bareRun.residentMiB);
        grey.push_back(greyRun.ms);
        emptyMiB.push_back(greyRun.residentMiB);
        picture.push_back(pictureRun.ms);
        greyRuns.push_back(greyRun);
        pictureRuns.push_back(pictureRun);
        const ScreenTiming watchedRun = watch.launch(bin + "/corvane", {file});
        watched.push_back(watchedRun.lastChangeMs);
        watchedMiB.push_back(watchedRun.residentMiB);
        std::printf("  run %d %7.1f %7.1f  %7.1f %7.1f  %9.1f | corvane %7.1f %6.1f", run + 1, bareRun.ms,
                    bareRun.residentMiB, greyRun.ms, greyRun.residentMiB, pictureRun.ms, watchedRun.lastChangeMs,
                    watchedRun.residentMiB);
        for (int i = 0; i < kOtherViewerCount; ++i) {
            if (others[i].isEmpty())
                continue;
            const ScreenTiming otherRun = watch.launch(others[i], {file});
            other[i].push_back(otherRun.lastChangeMs);
            otherMiB[i].push_back(otherRun.residentMiB);
            std::printf("  %s %7.1f %6.1f", kOtherViewers[i], otherRun.lastChangeMs, otherRun.residentMiB);
        }
        std::printf("\n");
    }
    printStartupStages("grey quad", greyRuns);
    printStartupStages("picture", pictureRuns);
    LaunchResult result;
    result.bareMs = medianOrFailed(bare);
    result.greyMs = medianOrFailed(grey);
    result.pictureMs = medianOrFailed(picture);
    result.bareMiB = median(bareMiB);
    result.emptyMiB = median(emptyMiB);
    result.watchedMs = medianOrFailed(watched);
    result.watchedMiB = median(watchedMiB);
    for (int i = 0; i < kOtherViewerCount; ++i) {
        result.otherMs[i] = medianOrFailed(other[i]);
        result.otherMiB[i] = median(otherMiB[i]);
    }
    return result;
}

void printLaunchTable(const LaunchResult &launch, const Result &jpeg)
{
    std::printf("\nStart-up and open goals (medians; floors from this run)\n");
    std::printf("%-44s %11s %-36s %9s %7s %s\n", "case", "measured", "floor", "floor", "ratio", "goal");
    const auto row = [](const char *name, double measured, const std::string &floorText, double floorValue,
                        double goal) {
        if (measured < 0 || floorValue <= 0) {
            std::printf("%-44s %11s %-36s\n", name, measured < 0 ? "failed" : "-",
                        floorValue <= 0 ? "no floor" : floorText.c_str());
            return;
        }
        const double ratio = measured / floorValue;
        std::printf("%-44s %11.1f %-36s %9.1f %7.2f <= %.2fx %s\n", name, measured, floorText.c_str(), floorValue,
                    ratio, goal, verdict(ratio <= goal));
    };
    row("launch to the grey quad (ms)", launch.greyMs, "bare window", launch.bareMs, 1.5);
    // The empty window's resident size may exceed the bare window's by 48 MiB.
    if (launch.emptyMiB > 0 && launch.bareMiB > 0)
        std::printf("%-44s %11.1f %-36s %9.1f %7s <= +48 MiB %s\n", "empty window resident (MiB)", launch.emptyMiB,
                    "bare window", launch.bareMiB, "-", verdict(launch.emptyMiB <= launch.bareMiB + 48));
    int fastest = -1;
    for (int i = 0; i < kOtherViewerCount; ++i) {
        if (launch.otherMs[i] > 0 && (fastest < 0 || launch.otherMs[i] < launch.otherMs[fastest]))
            fastest = i;
    }
    std::string fastestText = "fastest of";
    for (int i = 0; i < kOtherViewerCount; ++i) {
        char figure[64];
        std::snprintf(figure, sizeof figure, " %s %.1f", kOtherViewers[i], launch.otherMs[i]);
        fastestText += launch.otherMs[i] > 0 ? figure : std::string(" ") + kOtherViewers[i] + " -";
    }
    row("launch to the picture, screen watcher (ms)", launch.watchedMs, fastestText,
        fastest < 0 ? -1 : launch.otherMs[fastest], 1.0);
    for (int i = 0; i < kOtherViewerCount; ++i) {
        if (launch.otherMs[i] > 0)
            std::printf("  %s showing it: %.1f MiB resident; corvane %.1f MiB\n", kOtherViewers[i],
                        launch.otherMiB[i], launch.watchedMiB);
    }
    if (!jpeg.ok)
        return;
    char floorText[96];
    std::snprintf(floorText, sizeof floorText, "bare %.1f + decode %.1f + 30", launch.bareMs, jpeg.decodeMs);
    const std::string name = "launch to the picture, frame noted (ms)";
    row(name.c_str(), launch.pictureMs, floorText, launch.bareMs + jpeg.decodeMs + 30, 1.5);
    row("open after a picture of the same size (ms)", jpeg.realMs, "decode + upload + frame", jpeg.floorMs,
        kLaterOpenGoal);
    row("open after a picture of another size (ms)", jpeg.afterOtherMs, "decode + upload + frame", jpeg.floorMs,
        kLaterOpenGoal);
}

} // namespace

int main(int argc, char **argv)
{
    // The children's figures go through the same pipe: keep them in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == "--measure") {
        initImageLibrary();
        const int code = measure(args[2], args[3], args[4].toInt());
        std::fflush(stdout);
        return code;
    }

    QTemporaryDir scratch;
    const QString kept = qEnvironmentVariable("CORVANE_BENCH_FILES");
    const QDir dir(kept.isEmpty() ? scratch.path() : kept);
    if (!scratch.isValid() || !dir.mkpath("."))
        return 1;
    const FreshMemoryCost fresh = measureFreshMemoryCost();
    std::printf("Memory no program has touched: %.3f ms/MiB to touch first, %.3f ms/MiB again\n",
                fresh.firstMsPerMiB, fresh.againMsPerMiB);
    std::printf("Generating the files (%d x %d, gradients with noise)\n", kLargeSide, kLargeSide);
    const QString jpeg = saveTimed([] { return rgb8Picture(kLargeSide, kLargeSide); }, dir.filePath("rgb8-4096.jpg"),
                                   "JPG", 90);
    const QString png16 = saveTimed([] { return rgba16Picture(kLargeSide); }, dir.filePath("rgba16-4096.png"), "PNG");
    const QString palette = saveTimed([] { return palettePicture(kLargeSide); }, dir.filePath("palette-4096.png"), "PNG");
    const QString small = saveTimed([] { return rgba16Picture(kSmallSide); }, dir.filePath("rgba16-512.png"), "PNG");
    const QString other = saveTimed([] { return rgb8Picture(kOtherWidth, kOtherHeight); },
                                    dir.filePath("rgb8-64x1024.png"), "PNG");

    const LaunchResult launch = measureLaunches(jpeg);

    std::printf("\nEach file in a fresh process\n");
    std::vector<std::pair<Result, double>> results;
    results.emplace_back(runChild(jpeg, other, kLargeRuns), kLaterOpenGoal);
    results.emplace_back(runChild(png16, other, kLargeRuns), kSixteenBitGoal);
    results.emplace_back(runChild(palette, other, kLargeRuns), kLaterOpenGoal);
    results.emplace_back(runChild(small, other, kSmallRuns), 0.0);
    printTable(results);
    printLaunchTable(launch, results.front().first);
    std::fflush(stdout);
    bool ok = launch.bareMs > 0 && launch.greyMs > 0 && launch.pictureMs > 0 && launch.watchedMs > 0;
    for (const auto &entry : results)
        ok = ok && entry.first.ok;
    return ok ? 0 : 1;
}
