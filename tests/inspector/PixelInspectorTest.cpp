// The pixel inspector in the real main window, driven by the real pointer:
// what it reads for the texel under the pointer agrees with what the display
// server holds for each pane and with the file's own values; the copy has
// its exact form; codes on texels never leak into what is read; the panes'
// level counts match what a 10-bit and an 8-bit pane can show; and the
// readout is shown whole, at the window's first size and in full screen.
#include "FirstModal.h"
#include "MainWindowFixture.h"
#include "PaneLevelsDlg.h"
#include "PaneProbe.h"
#include "PixelInspector.h"
#include "PixelLayout.h"
#include "TestDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A 16-bit ramp in both directions: red rises along x and green along y by
// steps no half float can hold exactly, so the texel under the pointer can
// be told from its value alone.
constexpr int kRampWidth = 600;
constexpr int kRampHeight = 700;
int rampRed(int x) { return x * 100 + 50; }
int rampGreen(int y) { return y * 90 + 50; }

struct Spot {
    bool bLeftPane;
    double fx, fy;  // where on the pane, as fractions of its size
};
constexpr Spot kSpots[] = {{true, 0.5, 0.5}, {true, 0.2, 0.15}, {true, 0.9, 0.8}, {false, 0.5, 0.5},
                           {false, 0.1, 0.3}, {false, 0.85, 0.9}};

// Counts the pointer's moves over any of the application's windows and
// keeps where the last one went, in the toolkit's own screen coordinates.
class MovesSeen : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            last = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            ++count;
        }
        return false;
    }

    int count = 0;
    QPoint last;
};

constexpr int kWindowWidth = 763;
constexpr int kWindowHeight = 610;

class PixelInspection : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
        qApp->installEventFilter(&moves);
        // One size on every server, small enough that the Test Image and
        // the ramp fit below zoom 1 and can be shown at zoom 1.
        window->resize(kWindowWidth, kWindowHeight);
        QTest::qWait(200);
        if (testOnWayland()) {
            seatDisplay = qEnvironmentVariable("CORVANE_WAYLAND_30_X_DISPLAY");
            ASSERT_FALSE(seatDisplay.isEmpty()) << "the readout needs weston's seat";
            ASSERT_NO_FATAL_FAILURE(findWindowOnSeat());
        } else {
            // Keys go to the active window; without a window manager nobody
            // else makes it so.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
        }
        ASSERT_LT(viewer()->fitZoom(), 1.0f);
        inspector = window->findChild<PixelInspector *>();
        readout = window->findChild<QLabel *>("PixelReadoutLabel");
        ASSERT_TRUE(inspector && readout);
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(name); }

    // xdotool on the display that holds the pointer: the test's X server, or
    // the one weston's seat runs in.
    void startXdotool(QProcess &process, const QStringList &arguments) const
    {
        if (!seatDisplay.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", seatDisplay);
            process.setProcessEnvironment(env);
        }
        process.start("xdotool", arguments);
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        startXdotool(process, arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QTest::qWait(60);
    }

    // Starts xdotool and returns at once, for input that opens a menu or a
    // dialog with a loop of its own.
    void xdotoolWithoutWaiting(const QStringList &arguments)
    {
        startXdotool(*new QProcess(window.get()), arguments);
    }

    // A point of a widget, or of a menu the window opened, where xdotool
    // finds it: on the X server's screen, or on the seat's.
    QPoint onScreen(QWidget *widget, QPoint at) const
    {
        if (seatDisplay.isEmpty())
            return widget->mapToGlobal(at);
        return seatOrigin + widget->mapToGlobal(at) - window->mapToGlobal(QPoint(0, 0));
    }

    // Where the window's top-left corner lies on the seat's screen. The
    // compositor places a new window where it likes, and no Wayland client
    // can learn where: the pointer is moved onto a point of the screen
    // until the window sees it arrive, and where in the window it arrived
    // tells the rest. The window fits inside the output anywhere, and with
    // it a few points it cannot miss all of.
    void findWindowOnSeat()
    {
        const QPoint candidates[] = {{640, 512}, {400, 400}, {880, 600}};
        for (const QPoint &seat : candidates) {
            const QPoint beside = seat - QPoint(3, 3);
            ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--sync", QString::number(beside.x()),
                                             QString::number(beside.y())}));
            moves.count = 0;
            ASSERT_NO_FATAL_FAILURE(
                xdotool({"mousemove", "--sync", QString::number(seat.x()), QString::number(seat.y())}));
            if (!QTest::qWaitFor([&] { return moves.count > 0; }, 1000))
                continue;
            // The last move the window sees is the one onto `seat`.
            for (int before = -1; before != moves.count;) {
                before = moves.count;
                QTest::qWait(150);
            }
            seatOrigin = seat - (moves.last - window->mapToGlobal(QPoint(0, 0)));
            return;
        }
        FAIL() << "the pointer never reached the window on the seat's screen";
    }

    QStringList moveTo(QWidget *widget, QPoint at) const
    {
        const QPoint p = onScreen(widget, at);
        return {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
    }

    // Moves the pointer there and returns once the window has seen it
    // arrive, which on Wayland may be well after xdotool has moved the seat's
    // pointer. The toolkit drops a move to where the pointer already was, so
    // `at` must differ from where the window last saw it.
    void movePointer(QWidget *widget, QPoint at)
    {
        const QPoint target = widget->mapToGlobal(at);
        ASSERT_NO_FATAL_FAILURE(xdotool(moveTo(widget, at)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return moves.last == target; }, 5000))
            << "the pointer reached " << moves.last.x() << "," << moves.last.y() << ", not " << target.x() << ","
            << target.y();
    }

    // Moves the pointer there, out of the way first so that the texel changes.
    void pointAt(zpvGLWidget *pane, QPoint at)
    {
        const QPoint aside = moves.last == pane->mapToGlobal(QPoint(1, 1)) ? QPoint(2, 2) : QPoint(1, 1);
        ASSERT_NO_FATAL_FAILURE(movePointer(pane, aside));
        ASSERT_NO_FATAL_FAILURE(movePointer(pane, at));
    }

    void openRamp()
    {
        QImage ramp(kRampWidth, kRampHeight, QImage::Format_RGBA64);
        for (int y = 0; y < kRampHeight; ++y)
            for (int x = 0; x < kRampWidth; ++x)
                ramp.setPixelColor(x, y, QColor::fromRgba64(rampRed(x), rampGreen(y), 32768, 65535));
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("ramp16.png");
        ASSERT_TRUE(ramp.save(path));
        const unsigned before = viewer()->imagesTaken();
        window->openImage(path);
        // The decode goes on in the background.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 90000));
        ASSERT_EQ(viewer()->imagesTaken(), before + 1) << "the 16-bit ramp did not open";
        ASSERT_EQ(viewer()->textureWidth(), kRampWidth);
    }

    // Zoom 1 from a fit zoom between 1/4 and 1, in steps exact in floats;
    // or the fit zoom. Then the view mode asked for, which draws both panes.
    void setView(bool bZoomOne, bool bContinuous)
    {
        if (bZoomOne) {
            ASSERT_GE(viewer()->zoom(), 0.25f);
            if (viewer()->zoom() < 0.5f)
                viewer()->zoomBy(0.5f - viewer()->zoom());
            viewer()->zoomBy(1.0f - viewer()->zoom());
            ASSERT_EQ(viewer()->zoom(), 1.0f);
        } else {
            viewer()->zoomBy(-1000.0f);
        }
        const bool bNowContinuous = left->viewMode() != ViewWhole;
        action("actionView_mode")->trigger();
        if (bNowContinuous != bContinuous)
            return;
        action("actionView_mode")->trigger();
    }

    // What the display server shows at a pane pixel, at the pane's depth:
    // XGetImage on X11; on Wayland, where no client can read the screen,
    // the pane's back buffer read afresh at 16 bits.
    PaneCode shownAt(zpvGLWidget *pane, PanePixel p, int bits)
    {
        int width = 0;
        int height = 0;
        const std::vector<Rgba16> pixels =
            testOnWayland() ? readPane(pane, viewer(), width, height) : grabPaneWindow(pane, width, height);
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < width && p.y < height) << p.x << "," << p.y;
        if (pixels.empty() || p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            return {-1, -1, -1};
        const Rgba16 &v = pixels[std::size_t(p.y) * width + p.x];
        const unsigned max = (1u << bits) - 1;
        auto code = [max](std::uint16_t c) { return int((c * max + 32767u) / 65535u); };
        return {code(v.r), code(v.g), code(v.b)};
    }

    PanePixel pixelOf(zpvGLWidget *pane, TexelPosition texel) const
    {
        return pixelShowingTexel(viewer()->placedIn(pane->deviceSize().width(), pane->viewMode()), texel);
    }

    // The pane point, in the widget's own pixels, whose device pixel shows `texel`.
    QPoint pointShowing(zpvGLWidget *pane, TexelPosition texel) const
    {
        const PanePixel p = pixelOf(pane, texel);
        const qreal ratio = pane->devicePixelRatioF();
        return QPoint(int(std::ceil(p.x / ratio)), int(std::ceil(p.y / ratio)));
    }

    const PixelReading &reading() const { return inspector->currentReading(); }

    int expectedLeftBits() const { return testDisplayDepth() == 30 ? 10 : 8; }

    // One row: the readout's texel has the file's value for that texel, each
    // pane's codes are what the server shows at the pixel showing it, the
    // pane under the pointer shows it at the pointer itself, and a pane that
    // does not show it reads "-".
    void checkRow(bool bRamp, bool bZoomOne, bool bContinuous, zpvGLWidget *pane, QPoint at)
    {
        ASSERT_NO_FATAL_FAILURE(pointAt(pane, at));
        const PixelReading &r = reading();
        const PanePixel pointer{int(at.x() * pane->devicePixelRatioF()), int(at.y() * pane->devicePixelRatioF())};
        const PlacedTexture placed = viewer()->placedIn(pane->deviceSize().width(), pane->viewMode());
        if (!texelAtPixel(placed, pointer)) {
            EXPECT_FALSE(r.texel);
            EXPECT_EQ(readout->text().toStdString(), "outside the picture");
            return;
        }
        ASSERT_TRUE(r.texel) << readout->text().toStdString();
        ++rowsOnTexels;
        ASSERT_TRUE(r.file);
        const TexelPosition texel = *r.texel;
        // The file's value tells which texel it is.
        if (bRamp) {
            EXPECT_NEAR((*r.file)[0], rampRed(texel.x) / 65535.0, 2.5e-4);
            EXPECT_NEAR((*r.file)[1], rampGreen(texel.y) / 65535.0, 2.5e-4);
            EXPECT_NEAR((*r.file)[2], 0.5, 2.5e-4);
            ASSERT_NO_FATAL_FAILURE(checkFileCodes({rampRed(texel.x), rampGreen(texel.y), 32768, 65535}));
        } else {
            EXPECT_NEAR((*r.file)[1], 0.05 + texel.y / 512.0, 1e-3);
        }
        EXPECT_EQ((*r.file)[3], 1.0f);

        const struct {
            zpvGLWidget *pane;
            const PaneCodes &read;
            int bits;
        } panes[] = {{left, r.left, expectedLeftBits()}, {right, r.right, 8}};
        for (const auto &p : panes) {
            SCOPED_TRACE(p.pane == left ? "left pane" : "right pane");
            if (bContinuous && p.pane != pane) {
                EXPECT_TRUE(p.read.codes.empty());
                continue;
            }
            ASSERT_EQ(p.read.codes.size(), 1u);
            EXPECT_EQ(p.read.bits, p.bits);
            const PaneCode &code = p.read.codes.front();
            const PaneCode shown = shownAt(p.pane, pixelOf(p.pane, texel), p.bits);
            EXPECT_EQ(code, shown) << code.r << " " << code.g << " " << code.b << " read, shown " << shown.r << " "
                                   << shown.g << " " << shown.b;
            if (p.pane == pane) {
                EXPECT_EQ(shownAt(pane, pointer, p.bits), code) << "the pointer's own pixel shows another texel";
            }
            if (bZoomOne) {
                // Texel for texel, the pane holds the file's value at its own
                // depth: rounded to the nearest code, or, as llvmpipe writes
                // a float to a framebuffer of n bits, v x 2^n cut down,
                // which is one code less for many values.
                const double value = std::fmin((*r.file)[1], 1.0);
                const double max = (1 << p.bits) - 1;
                const int nearest = int(std::lround(value * max));
                const int cut = std::min(int(std::floor(value * (max + 1))), int(max));
                EXPECT_TRUE(code.g == nearest || code.g == cut)
                    << code.g << " held for " << value << ", not " << nearest << " nor " << cut;
            }
        }
    }

    // The 16-bit file's own codes in the readout: exact where no other code
    // has the same half, the nearest otherwise, marked "~", and then no
    // further from the code than half a half's step of 32 codes.
    void checkFileCodes(const std::array<int, 4> &file)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(" \\(16-bit (~?)(\\d+) (~?)(\\d+) (~?)(\\d+) (~?)(\\d+)\\)").match(readout->text());
        ASSERT_TRUE(m.hasMatch()) << readout->text().toStdString();
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const bool bNearest = !m.captured(1 + 2 * c).isEmpty();
            const int code = m.captured(2 + 2 * c).toInt();
            EXPECT_EQ(bNearest, file[c] > 2048);
            if (bNearest)
                EXPECT_LE(std::abs(code - file[c]), 16);
            else
                EXPECT_EQ(code, file[c]);
        }
    }

    // A picture 12000 texels wide, every sample `value`, at zoom 1 and moved
    // so that the panes' centres show texels near its right end, with five
    // digits in x. The readout takes the samples for `sourceType`'s.
    void showWidePicture(float value, unsigned sourceType)
    {
        constexpr int kWidth = 12000;
        constexpr int kHeight = 16;
        const std::vector<float> samples(std::size_t(kWidth) * kHeight * 4, value);
        ASSERT_TRUE(right->makeCurrent());
        viewer()->setImage(kWidth, kHeight, samples.data(), GL_RGBA, GL_FLOAT);
        ASSERT_EQ(viewer()->textureWidth(), kWidth);
        inspector->setSourceType(sourceType);
        viewer()->setZoom(1.0f);
        viewer()->panBy(-4800, 0);
        // Drawn through the window, as a view change is.
        action("actionView_mode")->trigger();
        action("actionView_mode")->trigger();
    }

    // The readout shows its text whole: visible, inside the window, below
    // the panes, every line of `text` as wide as the label's room holds and
    // every line as tall.
    void checkShownWhole(const QString &text)
    {
        EXPECT_TRUE(readout->isVisible());
        const QRect place(readout->mapTo(window.get(), QPoint(0, 0)), readout->size());
        EXPECT_TRUE(window->rect().contains(place)) << "the readout lies partly outside the window";
        for (zpvGLWidget *pane : {left, right}) {
            const QRect panePlace(pane->mapTo(window.get(), QPoint(0, 0)), pane->size());
            EXPECT_LT(panePlace.bottom(), place.top()) << "the readout lies over a pane";
        }
        const QFontMetrics metrics = readout->fontMetrics();
        const QStringList lines = text.split('\n');
        const QRect room = readout->contentsRect();
        for (const QString &line : lines)
            EXPECT_GE(room.width(), metrics.horizontalAdvance(line)) << "cut short: " << line.toStdString();
        const int tall = int(lines.size()) * metrics.height() + int(lines.size() - 1) * metrics.leading();
        EXPECT_GE(room.height(), tall) << "lines cut off below";
    }

    QTemporaryDir dir;
    QString seatDisplay;
    QPoint seatOrigin;
    MovesSeen moves;
    int rowsOnTexels = 0;
    PixelInspector *inspector = nullptr;
    QLabel *readout = nullptr;
};

TEST_F(PixelInspection, ReadoutAgreesWithTheServerAndTheFileOverTheTestImageAndARamp)
{
    for (bool bRamp : {false, true}) {
        if (bRamp)
            ASSERT_NO_FATAL_FAILURE(openRamp());
        else
            action("actionTest_Image")->trigger();
        for (bool bZoomOne : {false, true})
            for (bool bContinuous : {false, true}) {
                ASSERT_NO_FATAL_FAILURE(setView(bZoomOne, bContinuous));
                const testing::Message view = testing::Message() << (bRamp ? "ramp" : "test image")
                                                                 << (bZoomOne ? ", zoom 1" : ", fit")
                                                                 << (bContinuous ? ", continuous" : ", dual");
                for (const Spot &spot : kSpots) {
                    SCOPED_TRACE(testing::Message(view) << ", spot " << spot.bLeftPane << " " << spot.fx << " " << spot.fy);
                    zpvGLWidget *pane = spot.bLeftPane ? left : right;
                    const QPoint at(int(pane->width() * spot.fx), int(pane->height() * spot.fy));
                    ASSERT_NO_FATAL_FAILURE(checkRow(bRamp, bZoomOne, bContinuous, pane, at));
                }
                // Near the top-left corner of what the left pane shows of
                // the ramp, where its codes are lowest: those up to 2048
                // come back exactly.
                if (bRamp) {
                    const QSize size = left->deviceSize();
                    const PlacedTexture placed = viewer()->placedIn(size.width(), left->viewMode());
                    const PixelRect shown = texelsShown(placed, picturePixels(placed, size.width(), size.height()));
                    const TexelPosition texel{shown.x + 2, shown.y + 2};
                    SCOPED_TRACE(testing::Message(view) << ", texel " << texel.x << " " << texel.y);
                    ASSERT_NO_FATAL_FAILURE(checkRow(bRamp, bZoomOne, bContinuous, left, pointShowing(left, texel)));
                }
            }
    }
    // Most of the table lies over the picture; the rest checks the words
    // said off it.
    EXPECT_GT(rowsOnTexels, 28) << "of 56 rows";
}


TEST_F(PixelInspection, CopyPixelValuesCopiesTheReadingInItsExactForm)
{
    action("actionTest_Image")->trigger();
    ASSERT_NO_FATAL_FAILURE(setView(true, true));
    QClipboard *clipboard = QApplication::clipboard();
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane == left ? "over the left pane" : "over the right pane");
        ASSERT_NO_FATAL_FAILURE(pointAt(pane, QPoint(pane->width() / 2, pane->height() / 3)));
        ASSERT_TRUE(reading().texel);
        clipboard->setText("untouched");
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+shift+c"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text() != "untouched"; }, 3000));
        const QStringList lines = clipboard->text().split('\n');
        ASSERT_EQ(lines.size(), 5) << clipboard->text().toStdString();
        EXPECT_EQ(lines[0], QString("texel %1 %2").arg(reading().texel->x).arg(reading().texel->y));
        EXPECT_TRUE(QRegularExpression("^file( [0-9]+\\.[0-9]{4}){4}$").match(lines[1]).hasMatch())
            << lines[1].toStdString();
        const PaneCodes &shown = pane == left ? reading().left : reading().right;
        ASSERT_EQ(shown.codes.size(), 1u);
        const QString codes = QString("%1 %2 %3").arg(shown.codes[0].r).arg(shown.codes[0].g).arg(shown.codes[0].b);
        // Continuous view: the other pane does not show the texel.
        EXPECT_EQ(lines[2], pane == left ? "left " + codes : QString("left - - -"));
        EXPECT_EQ(lines[3], pane == right ? "right " + codes : QString("right - - -"));
        EXPECT_EQ(lines[4], "");
    }

    // From each pane's context menu, opened and chosen with the pointer.
    ASSERT_NO_FATAL_FAILURE(pointAt(left, QPoint(left->width() / 3, left->height() / 2)));
    const QString expected = pixelValuesText(reading());
    clipboard->setText("untouched");
    // The menu runs its own loop inside the click's delivery: the command is
    // chosen from a timer that runs inside that loop.
    bool bChosen = false;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || bChosen)
            return;
        bChosen = true;
        const QRect item = menu->actionGeometry(action("actionCopy_Pixel_Values"));
        ASSERT_TRUE(item.isValid());
        xdotoolWithoutWaiting(moveTo(menu, item.center()) << "click" << "1");
    });
    chooser.start(50);
    xdotoolWithoutWaiting({"click", "3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == expected; }, 5000)) << clipboard->text().toStdString();
    EXPECT_TRUE(bChosen);

    // No texel under the pointer: nothing is copied.
    viewer()->zoomBy(-1000.0f);
    action("actionView_mode")->trigger();
    ASSERT_NO_FATAL_FAILURE(pointAt(right, QPoint(right->width() - 3, 3)));
    ASSERT_FALSE(reading().texel) << readout->text().toStdString();
    EXPECT_EQ(readout->text(), "outside the picture");
    clipboard->setText("untouched");
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+shift+c"}));
    QTest::qWait(200);
    EXPECT_EQ(clipboard->text(), "untouched");
}

TEST_F(PixelInspection, CodesOnTexelsLeaveTheReadoutAndTheLevelsAlone)
{
    // Codes on texels draw texels sharp: sharp already, only the codes come.
    action("actionSharp_Texels")->setChecked(true);
    action("actionTest_Image")->trigger();
    ASSERT_NO_FATAL_FAILURE(setView(true, false));
    viewer()->zoomBy(48.0f - viewer()->zoom());
    ASSERT_GE(viewer()->zoom(), 48.0f);
    action("actionView_mode")->trigger();
    action("actionView_mode")->trigger();
    const QPoint at(left->width() / 2 + 5, left->height() / 2 + 7);
    ASSERT_NO_FATAL_FAILURE(pointAt(left, at));
    const PixelReading before = reading();
    ASSERT_TRUE(before.texel);
    const PaneLevels leftBefore = countLevels(left->readPicture());
    const PaneLevels rightBefore = countLevels(right->readPicture());

    EXPECT_FALSE(action("actionTexel_Values")->isChecked());
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+g"}));
    ASSERT_TRUE(action("actionTexel_Values")->isChecked());
    ASSERT_NO_FATAL_FAILURE(pointAt(left, at));
    const PixelReading after = reading();
    ASSERT_TRUE(after.texel);
    EXPECT_EQ(*after.texel, *before.texel);
    EXPECT_EQ(after.left.codes, before.left.codes);
    EXPECT_EQ(after.right.codes, before.right.codes);
    for (auto [pane, levelsBefore] : {std::pair{left, leftBefore}, std::pair{right, rightBefore}}) {
        const PaneLevels levels = countLevels(pane->readPicture());
        EXPECT_EQ(levels.pixels, levelsBefore.pixels);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(levels.channels[c].distinct, levelsBefore.channels[c].distinct);
            EXPECT_EQ(levels.channels[c].min, levelsBefore.channels[c].min);
            EXPECT_EQ(levels.channels[c].max, levelsBefore.channels[c].max);
        }
    }
    // The overlay is there on screen all the same: the grid's magenta and
    // the codes' ink over a grey picture.
    if (!testOnWayland()) {
        int width = 0;
        int height = 0;
        const std::vector<Rgba16> shown = grabPaneWindow(left, width, height);
        const auto magenta = std::count_if(shown.begin(), shown.end(),
                                           [](const Rgba16 &p) { return p.r > 60000 && p.g < 5000 && p.b > 60000; });
        EXPECT_GT(magenta, height) << "no grid between the texels";
    }
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+g"}));
    EXPECT_FALSE(action("actionTexel_Values")->isChecked());
}

TEST_F(PixelInspection, PaneLevelsOfTheTestImageAtZoomOne)
{
    action("actionTest_Image")->trigger();
    ASSERT_NO_FATAL_FAILURE(setView(true, false));
    QString report;
    FirstModal<PaneLevelsDlg> watch(50, [&](PaneLevelsDlg &dialog) {
        report = dialog.report();
        dialog.findChild<QPushButton *>("CopyLevelsBtn")->click();
        dialog.reject();
    });
    auto *menu = window->findChild<QMenu *>("menuView");
    QMenuBar *bar = window->menuBar();
    const QPoint title = bar->actionGeometry(menu->menuAction()).center();
    ASSERT_NO_FATAL_FAILURE(xdotool(moveTo(bar, title) << "click" << "1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    const QPoint item = menu->actionGeometry(action("actionPane_Levels")).center();
    // Without waiting: the dialog runs its own loop inside the click.
    xdotoolWithoutWaiting(moveTo(menu, item) << "click" << "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.seen(); }, 10000));
    // On Wayland the copy reaches the clipboard through the compositor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() == report; }, 5000))
        << QApplication::clipboard()->text().toStdString();

    const QRegularExpression pane("(left|right) pane, (\\d+)-bit, (\\d+) picture pixels read\n"
                                  "red (\\d+) codes.*\ngreen (\\d+) codes, (\\d+) to (\\d+)\n");
    auto it = pane.globalMatch(report);
    int bits[2] = {0, 0};
    int green[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(it.hasNext()) << report.toStdString();
        const QRegularExpressionMatch m = it.next();
        bits[i] = m.captured(2).toInt();
        green[i] = m.captured(5).toInt();
        EXPECT_GT(m.captured(3).toInt(), 100000);
    }
    EXPECT_EQ(bits[0], expectedLeftBits());
    EXPECT_EQ(bits[1], 8);
    // Rows 1/512 apart: every row below white its own level at 10 bits,
    // rows paired on a level at 8.
    if (expectedLeftBits() == 10)
        EXPECT_TRUE(green[0] > 460 && green[0] <= 512) << green[0];
    else
        EXPECT_TRUE(green[0] > 230 && green[0] <= 256) << green[0];
    EXPECT_TRUE(green[1] > 230 && green[1] <= 256) << green[1];
}


// The widest readings there are, a few of them read for real under the
// pointer, fit the readout whole at the window's first size and in full
// screen, and the panes keep their size as the readout's text changes.
TEST_F(PixelInspection, ReadoutIsShownWholeAtTheFirstSizeAndInFullScreen)
{
    const struct {
        const char *what;
        float value;
        unsigned sourceType;
        const char *fileLine;
    } rows[] = {
        {"16-bit codes no half names alone", 33023.0f / 65535.0f, Pixels::kTypeUnsignedShort,
         "^file( 0\\.\\d{4}){4} \\(16-bit( ~\\d{5}){4}\\)$"},
        {"the most negative half", -65504.0f, Pixels::kTypeFloat, "^file( -65504\\.0000){4}$"},
        {"32-bit codes", 1.0f, Pixels::kTypeUnsignedInt, "^file( 1\\.0000){4} \\(32-bit( ~4294967295){4}\\)$"},
    };
    const QRegularExpression paneLine("^texel \\d{5} \\d+   left (10|8)-bit( \\d+){3}   right 8-bit( \\d+){3}$");
    action("actionTest_Image")->trigger();
    for (bool bFullScreen : {false, true}) {
        SCOPED_TRACE(bFullScreen ? "full screen" : "first size");
        if (bFullScreen) {
            const QSize screen = window->screen()->geometry().size();
            ASSERT_NO_FATAL_FAILURE(xdotool({"key", "F11"}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen() && window->size() == screen; }, 5000));
            QTest::qWait(200);
            EXPECT_FALSE(window->menuBar()->isVisible());
            EXPECT_FALSE(window->statusBar()->isVisible());
            EXPECT_LE(std::abs(left->width() - right->width()), 1);
            EXPECT_EQ(left->height(), right->height());
            EXPECT_EQ(left->y(), right->y());
            // The panes give up no more height than the readout takes.
            EXPECT_GE(left->height() + readout->height(), screen.height() - 20);
            if (testOnWayland()) {
                ASSERT_NO_FATAL_FAILURE(findWindowOnSeat());
            }
        } else {
            EXPECT_EQ(window->size(), QSize(kWindowWidth, kWindowHeight));
        }
        // The widest readings there can be.
        const QSize paneSize = left->size();
        for (const PixelReading &widest : widestReadings())
            ASSERT_NO_FATAL_FAILURE(checkShownWhole(readoutText(widest)));
        for (const auto &row : rows) {
            SCOPED_TRACE(row.what);
            ASSERT_NO_FATAL_FAILURE(showWidePicture(row.value, row.sourceType));
            ASSERT_NO_FATAL_FAILURE(pointAt(left, QPoint(left->width() / 2, left->height() / 2)));
            const QStringList lines = readout->text().split('\n');
            ASSERT_EQ(lines.size(), 2) << readout->text().toStdString();
            EXPECT_TRUE(paneLine.match(lines[0]).hasMatch()) << lines[0].toStdString();
            EXPECT_TRUE(QRegularExpression(row.fileLine).match(lines[1]).hasMatch()) << lines[1].toStdString();
            ASSERT_NO_FATAL_FAILURE(checkShownWhole(readout->text()));
            EXPECT_EQ(left->size(), paneSize) << "the panes changed size with the readout's text";
        }
    }
}

} // namespace
