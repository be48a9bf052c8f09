// What the pixel readout costs a pointer move, next to the floor measured in
// the same run: one plain redraw of both panes. A move over a new texel
// redraws both panes with a one-pixel read of each framebuffer and one texel
// of the texture; during a drag the redraw happens anyway, so the reads are
// all the readout adds.
#include "FramebufferCodes.h"
#include "ModalBoxWatcher.h"
#include "PixelInspector.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Median milliseconds of `runs` runs of `step`.
double medianMs(int runs, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void measure(zpvViewerWin &window, const char *what)
{
    auto *left = window.findChild<zpvGLWidget *>("Image10BWidget");
    auto *right = window.findChild<zpvGLWidget *>("Image8BWidget");
    auto *inspector = window.findChild<PixelInspector *>();
    const QPoint centre = (QPointF(left->mapToGlobal(left->rect().center())) * left->devicePixelRatioF()).toPoint();
    inspector->pointerAt(centre);
    constexpr int kRuns = 60;

    left->setProbe(std::nullopt);
    right->setProbe(std::nullopt);
    const double frame = medianMs(kRuns, [&] {
        left->render();
        right->render();
    });
    const double readoutFrame = medianMs(kRuns, [&] { inspector->renderPanes(); });
    // The reads alone, on a back buffer that holds a picture.
    left->render();
    const double paneRead = medianMs(kRuns, [&] {
        left->makeCurrent();
        readPaneCodes({left->deviceSize().width() / 2, left->deviceSize().height() / 2, 1, 1});
    });
    std::array<float, 4> texel{};
    const double texelRead = medianMs(kRuns, [&] { window.viewer()->readTexel({10, 10}, texel); });
    const double reads = 2 * paneRead + texelRead;
    std::printf("%s, panes %d x %d device pixels, left %d-bit:\n", what, left->deviceSize().width(),
                left->deviceSize().height(), inspector->currentReading().left.bits);
    std::printf("  floor: one redraw of both panes       %8.3f ms\n", frame);
    std::printf("  redraw with the readout (a new texel) %8.3f ms  x%.3f the floor\n", readoutFrame,
                readoutFrame / frame);
    std::printf("  the reads alone (2 panes + texel)     %8.3f ms  x%.4f the floor\n", reads, reads / frame);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const ModalBoxWatcher boxWatcher;
    zpvViewerWin window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(200);
    window.findChild<QAction *>("actionTest_Image")->trigger();
    measure(window, "763 x 610 window");
    window.resize(2 * 1920 + 40, 1080 + 80);
    QTest::qWait(300);
    window.findChild<QAction *>("actionTest_Image")->trigger();
    measure(window, "two 1920 x 1080 panes");
    return 0;
}
