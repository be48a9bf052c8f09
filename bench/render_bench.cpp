// What one redraw of both panes costs (every mouse move and slider step pays
// it twice), and how fast images of various sizes reach the texture.
#include "ModalBoxWatcher.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Not owned here: main points it at its own window before any benchmark runs, and the helpers
// below use it without a null check.
zpvViewerWin *window = nullptr;

zpvGLWidget *pane(const char *name)
{
    return window->findChild<zpvGLWidget *>(name);
}

void resizeForPanes(int paneWidth, int paneHeight)
{
    // Whatever surrounds the two panes (menu bar, status bar, margins, spacer) stays.
    const zpvGLWidget *left = pane("Image10BWidget");
    // Taken from the current layout: in a 763 wide window with 300 wide panes the extra is 163, so
    // asking for 1920 resizes the window to 4003.
    const QSize extra(window->width() - 2 * left->width(), window->height() - left->height());
    window->resize(extra.width() + 2 * paneWidth, extra.height() + paneHeight);
    QTest::qWait(200);
}

void BM_RenderBothPanes(benchmark::State &state)
{
    const int paneWidth = static_cast<int>(state.range(0));
    const int paneHeight = static_cast<int>(state.range(1));
    // The {0, 0} run sizes the whole window, not the panes.
    if (paneWidth > 0)
        resizeForPanes(paneWidth, paneHeight);
    else
        window->resize(763, 610);
    QTest::qWait(200);
    pane("Image8BWidget")->makeCurrent();
    window->viewer()->loadTestImage();
    zpvGLWidget *left = pane("Image10BWidget");
    zpvGLWidget *right = pane("Image8BWidget");
    for (auto _ : state) {
        left->render();
        right->render();
    }
    // The size the layout really gave the left pane, which may differ from the one asked for.
    state.counters["pane_w"] = left->width();
    state.counters["pane_h"] = left->height();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderBothPanes)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename T>
void uploadBench(benchmark::State &state, GLenum type)
{
    const int side = static_cast<int>(state.range(0));
    const std::size_t count = std::size_t(side) * side * 4;
    std::vector<T> pixels(count);
    // The remainder runs from 0 to 999. For i = 1 it is 919, stored as 0.919 for float and as 919
    // for 16-bit.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<T>((i * 7919) % 1000) / static_cast<T>(type == GL_FLOAT ? 1000 : 1);
    pane("Image8BWidget")->makeCurrent();
    for (auto _ : state) {
        window->viewer()->setImage(side, side, pixels.data(), GL_RGBA, type);
        // Waits for the GL to finish, so the time covers the upload and not just the queueing of
        // it. It needs the context made current above.
        glFinish();
    }
    // At side 512 one float upload counts 512 * 512 * 4 * 4 bytes, or 4 MiB.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count * sizeof(T)));
}

void BM_UploadRgbaFloat(benchmark::State &state) { uploadBench<float>(state, GL_FLOAT); }
void BM_UploadRgba16(benchmark::State &state) { uploadBench<std::uint16_t>(state, GL_UNSIGNED_SHORT); }
BENCHMARK(BM_UploadRgbaFloat)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadRgba16)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const ModalBoxWatcher boxWatcher;
    // Declared after app, so the window is destroyed before the QApplication it depends on.
    auto mainWindow = std::make_unique<zpvViewerWin>();
    window = mainWindow.get();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
