// A long session: one viewer opens a thousand files the way a dropped file
// is opened, taking turns between good files of several sizes and formats and
// damaged ones, whose warning boxes the bench dismisses as a user would.
// Every hundred opens it prints the viewer's resident size, its open
// descriptors and its child processes (the decoder waiting for the next file
// is the one expected). The floor is the viewer after its first hundred
// opens: by then every size of texture and every kind of box has been
// through once. Goals: at most 8 MiB of growth after it, no descriptor and
// no decoder left behind, a box for every file that did not open and none
// left open. Runs on a real X server (.ci/run-bench.sh starts one); prints
// everything, asserts nothing, and ends with the goal table.
#include "DropFile.h"
#include "ModalBoxWatcher.h"
#include "ProcessFigures.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kOpens = 1000;
constexpr int kReportEvery = 100;
constexpr double kGrowthGoalMiB = 8.0;

struct SoakFile {
    QString path;
    bool good = false;
};

QImage gradient(int side, QImage::Format format)
{
    QImage image(side, side, format);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixelColor(x, y, QColor::fromRgbF(float(x) / side, float(y) / side, float(x + y) / (2 * side)));
    }
    return image;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Good files of several sizes, formats and depths, and damaged files that
// fail in different places: no bytes at all, noise under an image's name, a
// file cut short in its pixels, a header that lies about the size.
std::vector<SoakFile> writeFiles(const QDir &dir)
{
    std::vector<SoakFile> good;
    const struct {
        int side;
        QImage::Format format;
        const char *name;
        const char *type;
    } pictures[] = {
        {64, QImage::Format_RGB888, "rgb8-64.png", "PNG"},
        {512, QImage::Format_RGBA64, "rgba16-512.png", "PNG"},
        {1024, QImage::Format_RGB888, "rgb8-1024.jpg", "JPG"},
        {256, QImage::Format_RGB888, "rgb8-256.bmp", "BMP"},
        {2048, QImage::Format_RGB888, "rgb8-2048.png", "PNG"},
    };
    for (const auto &picture : pictures) {
        const QString path = dir.filePath(picture.name);
        if (!gradient(picture.side, picture.format).save(path, picture.type))
            return {};
        good.push_back({path, true});
    }

    const QByteArray png = bytesOf(good[1].path);
    const QByteArray bmp = bytesOf(good[3].path);
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    QByteArray lyingBmp = bmp;
    lyingBmp[18] = '\xff';  // width: far more pixels than the file holds
    lyingBmp[19] = '\x7f';
    const std::vector<std::pair<const char *, QByteArray>> damaged = {
        {"empty.png", QByteArray()},
        {"noise.jpg", noise},
        {"cut-short.png", png.left(png.size() / 2)},
        {"lying-header.bmp", lyingBmp},
        {"cut-short.bmp", bmp.left(bmp.size() / 3)},
    };
    std::vector<SoakFile> files;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const QString path = dir.filePath(damaged[i].first);
        if (!write(path, damaged[i].second))
            return {};
        files.push_back(good[i % good.size()]);
        files.push_back({path, false});
    }
    return files;
}

// Message boxes still on screen.
int boxesOpen()
{
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        open += qobject_cast<QMessageBox *>(widget) && widget->isVisible() ? 1 : 0;
    return open;
}

// A moment between two files, as a user takes one: the event loop runs, and
// with it the start of the next decoder.
void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (clock.elapsed() < ms);
}

struct Sample {
    int opens = 0;
    double residentMiB = 0;
    int descriptors = 0;
    int children = 0;
};

Sample sampleAfter(int opens)
{
    return Sample{opens, residentMiB(), openDescriptors(), childProcesses()};
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const std::vector<SoakFile> files = writeFiles(QDir(scratch.path()));
    if (files.empty()) {
        std::printf("could not write the files\n");
        return 1;
    }

    const ModalBoxWatcher boxWatcher;
    zpvViewerWin window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    pause(400);
    const Sample start = sampleAfter(0);
    std::printf("Soak: %d opens by drop, good and damaged files in turn\n", kOpens);
    std::printf("%6s %12s %12s %9s %9s %8s %10s\n", "opens", "resident MiB", "descriptors", "children", "shown",
                "boxes", "seconds");
    const auto print = [](const Sample &s, unsigned shown, std::size_t boxes, double seconds) {
        std::printf("%6d %12.1f %12d %9d %9u %8zu %10.1f\n", s.opens, s.residentMiB, s.descriptors, s.children, shown,
                    boxes, seconds);
        std::fflush(stdout);
    };
    print(start, 0, 0, 0.0);

    QElapsedTimer clock;
    clock.start();
    int goodOpens = 0;
    std::vector<Sample> samples;
    for (int open = 1; open <= kOpens; ++open) {
        const SoakFile &file = files[std::size_t(open - 1) % files.size()];
        goodOpens += file.good ? 1 : 0;
        dropFile(&window, file.path);
        pause(5);
        if (open % kReportEvery == 0) {
            // The viewer at rest: a picture's decoded pages go after it is shown.
            pause(100);
            samples.push_back(sampleAfter(open));
            print(samples.back(), window.viewer()->imagesTaken(), boxWatcher.seen().size(), clock.elapsed() / 1000.0);
        }
    }
    // The last box has had its chance to be dismissed.
    pause(200);

    const Sample &floor = samples.front();
    const Sample &last = samples.back();
    double highest = floor.residentMiB;
    for (const Sample &s : samples)
        highest = std::max(highest, s.residentMiB);
    const int failed = kOpens - static_cast<int>(window.viewer()->imagesTaken());
    const std::size_t boxes = boxWatcher.seen().size();
    const int stillOpen = boxesOpen();
    std::printf("\nGoal table (floor: the viewer after %d opens)\n", floor.opens);
    std::printf("resident growth after the floor  %6.1f MiB (highest %.1f, floor %.1f, ratio %.3f)  <= %.0f MiB %s\n",
                last.residentMiB - floor.residentMiB, highest, floor.residentMiB, last.residentMiB / floor.residentMiB,
                kGrowthGoalMiB, verdict(highest - floor.residentMiB <= kGrowthGoalMiB));
    std::printf("descriptors                      %d at the floor, %d at the end (%d before the first open)  %s\n",
                floor.descriptors, last.descriptors, start.descriptors, verdict(last.descriptors <= floor.descriptors));
    std::printf("child processes                  %d at the end (the waiting decoder)  <= 1 %s\n", last.children,
                verdict(last.children <= 1));
    std::printf("files that did not open          %d of %d (%d good files among them)  0 good %s\n", failed, kOpens,
                failed - (kOpens - goodOpens), verdict(failed == kOpens - goodOpens));
    std::printf("warning boxes                    %zu shown and dismissed, %d still open  one a failure, none open %s\n",
                boxes, stillOpen, verdict(int(boxes) == failed && stillOpen == 0));
    std::printf("time                             %.1f s, %.1f ms an open\n", clock.elapsed() / 1000.0,
                double(clock.elapsed()) / kOpens);
    return 0;
}
