// How the two panes of the main window place the picture, at whatever screen
// scale the test runs under (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or a
// server whose Xft.dpi asks for one): each GL window covers its pane in device
// pixels, at zoom 1 a texel is one device pixel in both panes alike, a drag
// moves the picture exactly as far as the pointer went, and "About" reports
// the sizes the panes really have.
#include "MainWindowFixture.h"
#include "PaneProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <string>

namespace {

// Window widths in device-independent pixels; between them every pane width
// is odd and even at every scale factor the tests run at.
constexpr int kWindowWidths[] = {763, 764, 765, 766, 901};

// A checkerboard of single texels, white where column + row is even. Shown
// texel for texel it reads back as pure black and white; half a pixel off,
// every pixel blends two texels into grey.
std::vector<float> checkerboard(int width, int height)
{
    std::vector<float> pixels;
    pixels.reserve(std::size_t(width) * height * 4);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const float v = (row + column) % 2 == 0 ? 1.0f : 0.0f;
            pixels.insert(pixels.end(), {v, v, v, 1.0f});
        }
    return pixels;
}

struct Readback {
    std::vector<Rgba16> pixels;
    int width = 0;
    int height = 0;
    std::uint16_t at(int x, int y) const { return pixels[std::size_t(y) * width + x].r; }
};

// Pixels that are neither black nor white, and neighbours (right and below)
// that do not alternate: both zero exactly when the pane shows whole texels.
struct CheckerFaults {
    int grey = 0;
    int unalternating = 0;
};

CheckerFaults checkerFaults(const Readback &shown)
{
    CheckerFaults faults;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const Rgba16 &p = shown.pixels[std::size_t(y) * shown.width + x];
            const bool pure = (p.r == 0 || p.r == 65535) && p.g == p.r && p.b == p.r;
            faults.grey += pure ? 0 : 1;
            if (x + 1 < shown.width && shown.at(x + 1, y) == p.r)
                ++faults.unalternating;
            if (y + 1 < shown.height && shown.at(x, y + 1) == p.r)
                ++faults.unalternating;
        }
    return faults;
}

// Reports through gtest, naming what was read.
void expectWholeTexels(const Readback &shown, const char *what)
{
    ASSERT_FALSE(shown.pixels.empty()) << what;
    const CheckerFaults faults = checkerFaults(shown);
    EXPECT_EQ(faults.grey, 0) << what << ": pixels blending two texels";
    EXPECT_EQ(faults.unalternating, 0) << what << ": neighbours showing the same colour";
}

class PanePlacement : public MainWindowFixture {
protected:
    void resizeWindow(int width)
    {
        window->resize(width, window->height());
        QTest::qWait(150);
    }

    static QSize paneSize(zpvGLWidget *pane) { return nativeWindowSize(pane->winId()); }

    // The checkerboard a little larger than `panes` panes side by side, shown
    // at zoom 1; odd and even sizes as `odd` says.
    void showCheckerboardAtZoomOne(int panes, bool odd)
    {
        const QSize l = paneSize(left);
        const QSize r = paneSize(right);
        const int width = (panes * std::max(l.width(), r.width()) + 4) / 2 * 2 + (odd ? 1 : 0);
        const int height = (std::max(l.height(), r.height()) + 4) / 2 * 2 + (odd ? 0 : 1);
        const std::vector<float> pixels = checkerboard(width, height);
        ASSERT_TRUE(right->makeCurrent());
        viewer()->setImage(width, height, pixels.data(), GL_RGBA, GL_FLOAT);
        ASSERT_NO_FATAL_FAILURE(zoomToOne());
        left->render();
        right->render();
    }

    // From a fit zoom between 1/4 and 1, in steps that are exact in floats.
    void zoomToOne()
    {
        ASSERT_GE(viewer()->zoom(), 0.25f);
        if (viewer()->zoom() < 0.5f)
            viewer()->zoomBy(0.5f - viewer()->zoom());
        viewer()->zoomBy(1.0f - viewer()->zoom());
        ASSERT_EQ(viewer()->zoom(), 1.0f);
    }

    // What the X server shows in the pane's GL window.
    static Readback onScreen(zpvGLWidget *pane)
    {
        Readback shown;
        shown.pixels = grabPaneWindow(pane, shown.width, shown.height);
        return shown;
    }

    std::string sizes() const
    {
        const QSize l = paneSize(left);
        const QSize r = paneSize(right);
        return "window " + std::to_string(window->width()) + " wide at scale "
             + std::to_string(window->devicePixelRatioF()) + ", panes " + std::to_string(l.width()) + "x"
             + std::to_string(l.height()) + " and " + std::to_string(r.width()) + "x"
             + std::to_string(r.height()) + " device pixels";
    }
};

TEST_F(PanePlacement, EachGlWindowCoversItsWholePaneInDevicePixels)
{
    const double scale = window->devicePixelRatioF();
    for (int width : kWindowWidths) {
        resizeWindow(width);
        SCOPED_TRACE(sizes());
        for (zpvGLWidget *pane : {left, right}) {
            const QSize native = paneSize(pane);
            EXPECT_EQ(native, pane->size() * scale) << "Qt rounds each scaled side to whole device pixels";
            EXPECT_EQ(nativeWindowSize(glws::windowSystem().nativeWindow(pane->drawable())), native)
                << "the GL window, as the X server has it";
            EXPECT_EQ(surfaceSize(pane), native);
            ASSERT_TRUE(pane->makeCurrent());
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(QSize(viewport[2], viewport[3]), native) << "the viewport of the pane's own context";
        }
        // The zoom is fitted to the pane resized last, in device pixels.
        const QSize shared(viewer()->viewportWidth(), viewer()->viewportHeight());
        EXPECT_TRUE(shared == paneSize(left) || shared == paneSize(right));
    }
}

// Both the back buffer the renderer draws and what the X server shows: the
// screen read-back proves the GL window, not only the buffer, is right.
TEST_F(PanePlacement, TexelsAreDevicePixelsAndBothPanesAgreeInTheWholeView)
{
    for (int width : kWindowWidths) {
        resizeWindow(width);
        SCOPED_TRACE(sizes());
        ASSERT_NO_FATAL_FAILURE(showCheckerboardAtZoomOne(1, width % 2 != 0));
        const Readback l = onScreen(left);
        const Readback r = onScreen(right);
        ASSERT_EQ(QSize(l.width, l.height), paneSize(left));
        ASSERT_EQ(QSize(r.width, r.height), paneSize(right));
        expectWholeTexels(l, "left pane");
        expectWholeTexels(r, "right pane");
        Readback drawn;
        drawn.pixels = readPane(left, viewer(), drawn.width, drawn.height);
        expectWholeTexels(drawn, "left pane's back buffer");

        // The same texel at the same place in both panes.
        int differing = 0;
        for (int y = 0; y < std::min(l.height, r.height); ++y)
            for (int x = 0; x < std::min(l.width, r.width); ++x)
                differing += l.at(x, y) != r.at(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "pixels where the panes show different texels";
    }
}

// The continuous view splits the picture at the seam without losing or
// repeating a column: across the seam the checkerboard still alternates.
TEST_F(PanePlacement, ContinuousViewSplitsAtTheSeamTexelForTexel)
{
    QAction *viewMode = window->findChild<QAction *>("actionView_mode");
    ASSERT_TRUE(viewMode);
    viewMode->trigger();
    for (int width : kWindowWidths) {
        resizeWindow(width);
        SCOPED_TRACE(sizes());
        ASSERT_NO_FATAL_FAILURE(showCheckerboardAtZoomOne(2, width % 2 != 0));
        const Readback l = onScreen(left);
        const Readback r = onScreen(right);
        expectWholeTexels(l, "left pane");
        expectWholeTexels(r, "right pane");
        int seamFaults = 0;
        for (int y = 0; y < std::min(l.height, r.height); ++y)
            seamFaults += l.at(l.width - 1, y) == r.at(0, y) ? 1 : 0;
        EXPECT_EQ(seamFaults, 0) << "rows where the seam repeats or drops a column";
    }
}

// The picture at fit zoom fills the pane it was fitted to, edge to edge in
// device pixels: a 4:1 picture is fitted by width.
TEST_F(PanePlacement, FitZoomFillsThePaneInDevicePixels)
{
    const std::vector<float> pixels(std::size_t(64) * 16 * 4, 1.0f);
    ASSERT_TRUE(right->makeCurrent());
    viewer()->setImage(64, 16, pixels.data(), GL_RGBA, GL_FLOAT);
    zpvGLWidget *fitted = viewer()->viewportWidth() == paneSize(right).width() ? right : left;
    const QSize size = paneSize(fitted);
    ASSERT_EQ(viewer()->viewportWidth(), size.width());
    EXPECT_FLOAT_EQ(viewer()->zoom(), size.width() / 64.0f);
    fitted->render();
    const Readback shown = onScreen(fitted);
    ASSERT_EQ(QSize(shown.width, shown.height), size);
    // The outermost columns blend with the texture's black border.
    const int middle = size.height() / 2;
    EXPECT_GT(shown.at(0, middle), 0);
    EXPECT_EQ(shown.at(size.width() / 2, middle), 65535);
    EXPECT_GT(shown.at(size.width() - 1, middle), 0);
}

// A marker texel's column and row, found on screen, move exactly as far as
// the real pointer was dragged, in device pixels, in both panes.
TEST_F(PanePlacement, DragMovesThePictureExactlyWithThePointer)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
    const QSize l = paneSize(left);
    // Wide enough to cover the pane wherever the drag takes it.
    const int width = l.width() + 121;
    const int height = l.height() + 100;
    std::vector<float> pixels(std::size_t(width) * height * 4, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x == width / 2 || y == height / 2)
                std::fill_n(pixels.begin() + (std::ptrdiff_t(y) * width + x) * 4, 4, 1.0f);
    ASSERT_TRUE(right->makeCurrent());
    viewer()->setImage(width, height, pixels.data(), GL_RGBA, GL_FLOAT);
    ASSERT_NO_FATAL_FAILURE(zoomToOne());
    left->render();
    right->render();

    // The marker's column and row: the only ones lit through and through.
    const auto marker = [](const Readback &shown) {
        QPoint at(-1, -1);
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, 3) == 65535 && shown.at(x, shown.height - 3) == 65535)
                at.setX(x);
        for (int y = 0; y < shown.height; ++y)
            if (shown.at(3, y) == 65535 && shown.at(shown.width - 3, y) == 65535)
                at.setY(y);
        return at;
    };
    const QPoint leftBefore = marker(onScreen(left));
    const QPoint rightBefore = marker(onScreen(right));
    ASSERT_GE(leftBefore.x(), 0);
    ASSERT_GE(leftBefore.y(), 0);

    // Device pixels on the X screen, where xdotool moves the pointer.
    const QPoint origin = nativeWindowOrigin(left->winId());
    const QPoint from = origin + QPoint(l.width() / 2, l.height() / 2);
    const QPoint move(-37, 23);
    const QPoint to = from + move;
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                              "mousedown", "1", "mousemove", "--sync", QString::number(to.x()),
                              QString::number(to.y()), "mouseup", "1"});
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(xdotool.exitCode(), 0);
    QTest::qWait(200);

    EXPECT_FLOAT_EQ(viewer()->panX(), float(move.x()));
    EXPECT_FLOAT_EQ(viewer()->panY(), float(-move.y()));
    EXPECT_EQ(marker(onScreen(left)), leftBefore + move) << sizes();
    EXPECT_EQ(marker(onScreen(right)), rightBefore + move) << sizes();
}

TEST_F(PanePlacement, AboutReportsTheSizesInDevicePixels)
{
    const QString text = window->aboutText();
    const auto asText = [](QSize s) { return QString("%1 x %2").arg(s.width()).arg(s.height()); };
    const QString row = "Size in device pixels +" + asText(paneSize(left)) + " .* +" + asText(paneSize(right)) + " ";
    EXPECT_TRUE(text.contains(QRegularExpression(row))) << qPrintable(text);
}

} // namespace
