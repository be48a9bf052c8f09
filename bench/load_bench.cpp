// What opening a large file costs, step by step, and what decoding in a
// separate process adds to decoding in the viewer's own.
//
// Part 1 opens each file in a fresh process of its own (this program run
// again with --open-isolated or --open-in-process), so that the peak
// resident sizes it reports belong to that file alone: decode, conversion,
// upload (setImage) and the first frame of both panes, with the peak of this
// process and of its children (the decoder) after each step.
// Part 2 times both decoding routes over several runs and prints the ratio
// of their medians.
//
// Runs on a real X server (.ci/run-bench.sh starts one); prints everything,
// asserts nothing.
#include "ImageLoader.h"
#include "IsolatedDecode.h"
#include "ModalBoxWatcher.h"
#include "WholeFile.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <IL/il.h>

#include <sys/resource.h>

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
constexpr int kLargeRuns = 5;
constexpr int kSmallRuns = 21;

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

double peakSelfMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double peakChildrenMiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

double millisecondsOf(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

QString decoderPath()
{
    return QCoreApplication::applicationDirPath() + "/corvane-decode";
}

const char *formatName(unsigned format)
{
    switch (format) {
    case IL_RGB: return "RGB";
    case IL_RGBA: return "RGBA";
    case IL_BGR: return "BGR";
    case IL_BGRA: return "BGRA";
    case IL_LUMINANCE: return "LUMINANCE";
    case IL_COLOUR_INDEX: return "COLOUR_INDEX";
    default: return "other";
    }
}

const char *typeName(unsigned type)
{
    switch (type) {
    case IL_UNSIGNED_BYTE: return "UBYTE";
    case IL_UNSIGNED_SHORT: return "USHORT";
    case IL_FLOAT: return "FLOAT";
    default: return "other";
    }
}

void printPeaks(const char *after)
{
    std::printf("    peak RSS after %-14s self %8.1f MiB   children %8.1f MiB\n", after, peakSelfMiB(),
                peakChildrenMiB());
}

// The decoder process's way: decode and any conversion happen in the
// decoder; this process adopts the result into DevIL's image 0.
bool decodeIsolated(const QString &file, PixelUpload &upload)
{
    double ms = 0;
    DecodeOutcome outcome = DecodeOutcome::Unavailable;
    ms = millisecondsOf([&] {
        outcome = loadImageFileIsolated(decoderPath(), file, upload, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        });
    });
    if (outcome != DecodeOutcome::Loaded) {
        std::printf("    isolated decode failed (outcome %d)\n", static_cast<int>(outcome));
        return false;
    }
    std::printf("    decode (decoder process, incl. conversion and hand-over)  %9.1f ms\n", ms);
    printPeaks("decode");
    std::printf("    conversion                      done inside the decoder process\n");
    return true;
}

// The in-process loader's steps one by one: read the file and decode it into
// image 0, then the conversion for anything a texture cannot take.
bool decodeInProcess(const QString &file, PixelUpload &upload)
{
    initImageLibrary();
    const QByteArray name = QFile::encodeName(file);
    bool decoded = false;
    const double decodeMs = millisecondsOf([&] {
        ilBindImage(0);
        QByteArray bytes;
        decoded = readRegularFile(name, bytes) && decodeImageBytes(name, bytes);
    });
    if (!decoded) {
        std::printf("    in-process decode failed\n");
        return false;
    }
    const auto format = static_cast<unsigned>(ilGetInteger(IL_IMAGE_FORMAT));
    const auto type = static_cast<unsigned>(ilGetInteger(IL_IMAGE_TYPE));
    std::printf("    decode (in process)                            %9.1f ms   -> %s %s\n", decodeMs,
                formatName(format), typeName(type));
    printPeaks("decode");
    if (isUploadable(format, type)) {
        std::printf("    conversion                      none: %s %s goes to the texture as it is\n",
                    formatName(format), typeName(type));
    } else {
        bool converted = false;
        const double convertMs = millisecondsOf([&] { converted = ilConvertImage(IL_RGBA, IL_FLOAT); });
        std::printf("    conversion to RGBA FLOAT                       %9.1f ms%s\n", convertMs,
                    converted ? "" : "   (failed)");
        printPeaks("conversion");
        if (!converted)
            return false;
    }
    upload = currentImageUpload();
    return true;
}

// One file, the way "Open Image..." takes it, in a fresh main window.
int openOnce(const QString &file, bool isolated)
{
    const ModalBoxWatcher boxWatcher;
    auto window = std::make_unique<zpvViewerWin>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QTest::qWait(200);
    auto *left = window->findChild<zpvGLWidget *>("Image10BWidget");
    auto *right = window->findChild<zpvGLWidget *>("Image8BWidget");
    std::printf("  %s, %s route (panes %dx%d, left %d bits):\n", qPrintable(QFileInfo(file).fileName()),
                isolated ? "decoder-process" : "in-process", left->width(), left->height(),
                left->bitsPerChannel());
    printPeaks("window shown");

    QElapsedTimer total;
    total.start();
    PixelUpload upload;
    if (!(isolated ? decodeIsolated(file, upload) : decodeInProcess(file, upload)))
        return 1;
    right->makeCurrent();
    const double uploadMs = millisecondsOf([&] {
        window->viewer()->setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type);
        glFinish();
    });
    std::printf("    upload (setImage, %dx%d %s %s)        %9.1f ms\n", upload.width, upload.height,
                formatName(upload.format), typeName(upload.type), uploadMs);
    printPeaks("upload");
    const double frameMs = millisecondsOf([&] {
        left->render();
        right->render();
    });
    std::printf("    first frame (both panes)                       %9.1f ms\n", frameMs);
    printPeaks("first frame");
    std::printf("    open to first frame                            %9.1f ms\n", total.nsecsElapsed() / 1e6);
    const double nextFrameMs = millisecondsOf([&] {
        left->render();
        right->render();
    });
    std::printf("    (a later frame, for comparison                 %9.1f ms)\n", nextFrameMs);
    return window->viewer()->hasImage() ? 0 : 1;
}

bool runChild(const QString &mode, const QString &file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {mode, file});
    child.waitForFinished(-1);
    std::fflush(stdout);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QString saveTimed(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    const double ms = millisecondsOf([&] { image.save(path, format, quality); });
    std::printf("  wrote %-22s %8.1f MiB in %7.0f ms\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1048576.0, ms);
    return path;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Both routes end with the file in image 0; they take turns so that neither
// profits from the other's warm caches alone.
void compareRoutes(const QString &file, int runs)
{
    initImageLibrary();
    std::vector<double> inProcess;
    std::vector<double> isolated;
    std::vector<double> decoderCpu;
    for (int run = 0; run < runs; ++run) {
        PixelUpload a;
        PixelUpload b;
        bool okA = false;
        bool okB = false;
        inProcess.push_back(millisecondsOf([&] { okA = loadImageFile(file, a); }));
        const double cpuBefore = childrenCpuMs();
        isolated.push_back(millisecondsOf([&] {
            okB = loadImageFileIsolated(decoderPath(), file, b) == DecodeOutcome::Loaded;
        }));
        decoderCpu.push_back(childrenCpuMs() - cpuBefore);
        if (!okA || !okB) {
            std::printf("  %s: a decode failed\n", qPrintable(QFileInfo(file).fileName()));
            return;
        }
    }
    const double mi = median(inProcess);
    const double ms = median(isolated);
    std::printf("  %s, %d runs each, taking turns\n", qPrintable(QFileInfo(file).fileName()), runs);
    std::printf("    in process        median %9.2f ms   min %9.2f ms\n", mi,
                *std::min_element(inProcess.begin(), inProcess.end()));
    std::printf("    decoder process   median %9.2f ms   min %9.2f ms   (decoder CPU median %9.2f ms)\n", ms,
                *std::min_element(isolated.begin(), isolated.end()), median(decoderCpu));
    std::printf("    ratio isolated/in-process %.3f   (%+.2f ms)\n", ms / mi, ms - mi);
}

} // namespace

int main(int argc, char **argv)
{
    // The children's figures go through the same pipe: keep them in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && (args[1] == "--open-isolated" || args[1] == "--open-in-process")) {
        const int code = openOnce(args[2], args[1] == "--open-isolated");
        std::fflush(stdout);
        return code;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Generating the files (%d x %d, gradients with noise)\n", kLargeSide, kLargeSide);
    const QString png16 = saveTimed(rgba16Picture(kLargeSide), dir.filePath("rgba16-4096.png"), "PNG");
    const QString jpeg = saveTimed(rgb8Picture(kLargeSide), dir.filePath("rgb8-4096.jpg"), "JPG", 90);
    const QString palette = saveTimed(palettePicture(kLargeSide), dir.filePath("palette-4096.png"), "PNG");
    const QString small = saveTimed(rgba16Picture(kSmallSide), dir.filePath("rgba16-512.png"), "PNG");

    std::printf("\n1. Open to first frame, each in a fresh process (peaks are that process's own)\n");
    bool ok = true;
    for (const QString &file : {png16, jpeg, palette})
        for (const char *mode : {"--open-isolated", "--open-in-process"})
            ok = runChild(mode, file) && ok;

    std::printf("\n2. Decoding in the decoder process against decoding in process (into image 0)\n");
    compareRoutes(png16, kLargeRuns);
    compareRoutes(small, kSmallRuns);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
