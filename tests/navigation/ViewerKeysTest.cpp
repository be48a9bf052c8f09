// The zoom, pan and full-screen keys pressed as a user presses them: real
// key and wheel events from xdotool, and what the panes draw read back.
#include "AboutBox.h"
#include "FirstModal.h"
#include "MainWindowFixture.h"
#include "PaneProbe.h"
#include "TestDisplay.h"
#include "Xdotool.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

class ViewerKeys : public MainWindowFixture {
protected:
    // A failed ASSERT in the base SetUp() returns only from that function, hence the explicit
    // check before going on. The keyboard is taken last because it needs the window the base has
    // made.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(takeKeyboard(window.get()));
    }

    // Opens a picture the test drew and waits until the panes have it.
    void show(const QImage &image)
    {
        // The counter gives every picture of one test its own file name, so a second show() does
        // not overwrite the first one's file.
        const QString path = dir.filePath(QString("picture%1.png").arg(++nPictures));
        ASSERT_TRUE(image.save(path));
        // The count is read before the picture is opened, so that a picture taken during the call
        // itself still counts as new.
        const unsigned before = viewer()->imagesTaken();
        window->openImage(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > before; }, 20000)) << "not shown";
        QTest::qWait(50);
    }

    // The wait tests its condition first, so one that already holds ends it at once: pass a
    // condition that is false until the key acts. Failing to send the key is fatal; a condition
    // that stays false for 5 seconds only marks the test as failed, and the caller goes on.
    void press(const QString &keys, const std::function<bool()> &until)
    {
        ASSERT_NO_FATAL_FAILURE(pressKeys({keys}));
        EXPECT_TRUE(QTest::qWaitFor(until, 5000)) << keys.toStdString() << " did not take effect";
    }

    // Every pixel of the pane that shows the picture, as a map from
    // position to red level, and the rectangle they cover.
    QRect litArea(zpvGLWidget *pane, std::vector<Rgba16> &pixels, int &width)
    {
        int height = 0;
        pixels = readPane(pane, viewer(), width, height);
        // Starts as a null rectangle and grows by one pixel at a time, so a pane with no red
        // anywhere yields an empty one. Only red is looked at: picture texels with red 0 count as
        // background. Positions are device pixels, with width as the row stride.
        QRect lit;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[std::size_t(y) * width + x].r > 0)
                    lit |= QRect(x, y, 1, 1);
        return lit;
    }

    QTemporaryDir dir;
    int nPictures = 0;
};

// Two greys in a checkerboard of single texels, odd in both directions.
QImage checkerboard(int width, int height)
{
    // Neighbours in a row or column differ, as exactly one of them has an even x + y. Both greys
    // are above zero, so litArea() counts every texel as picture.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(0x40, 0x40, 0x40) : qRgb(0xC0, 0xC0, 0xC0));
    return image;
}

TEST_F(ViewerKeys, ZoomOneShowsEveryTexelOnOneDevicePixel)
{
    ASSERT_NO_FATAL_FAILURE(show(checkerboard(33, 17)));
    // The loop below waits for a zoom above 2 after "f", which needs a fitted zoom beyond that.
    ASSERT_GT(viewer()->zoom(), 2.0f) << "the test needs a picture the pane fits magnified";
    for (const char *keys : {"1", "ctrl+0"}) {
        SCOPED_TRACE(keys);
        // Fitting first moves the zoom off 1, so that the second key, too, has a change to make.
        ASSERT_NO_FATAL_FAILURE(press("f", [&] { return viewer()->zoom() > 2.0f; }));
        ASSERT_NO_FATAL_FAILURE(press(keys, [&] { return viewer()->zoom() == 1.0f; }));
        for (zpvGLWidget *pane : {left, right}) {
            std::vector<Rgba16> pixels;
            int width = 0;
            const QRect lit = litArea(pane, pixels, width);
            EXPECT_EQ(lit.size(), QSize(33, 17));
            // Counts the neighbouring pairs that differ. A row of 33 pixels has 32 pairs, which is
            // why x stops before right(), the last column inside the rectangle; 17 rows give 544.
            // The size alone would miss one texel doubled and another dropped, but either leaves a
            // pair of equal greys.
            int alternating = 0;
            for (int y = lit.top(); y <= lit.bottom(); ++y)
                for (int x = lit.left(); x < lit.right(); ++x)
                    alternating += pixels[std::size_t(y) * width + x].r != pixels[std::size_t(y) * width + x + 1].r;
            EXPECT_EQ(alternating, 32 * 17) << "neighbouring pixels showed the same texel";
        }
    }
}

TEST_F(ViewerKeys, PlusAndMinusDoubleAndHalveAboutTheCentreNeverBelowFit)
{
    ASSERT_NO_FATAL_FAILURE(show(checkerboard(301, 199)));
    const float fit = viewer()->zoom();
    // Each row gives the zoom wanted after its key, as a multiple of the fitted zoom, so the order
    // matters. "equal" is the plus key without Shift and takes 4 to 8. The last "minus" starts at
    // the fitted zoom and must stay there.
    const struct {
        const char *keys;
        float times;
    } steps[] = {{"plus", 2}, {"plus", 4}, {"equal", 8}, {"minus", 4}, {"minus", 2}, {"minus", 1}, {"minus", 1}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.keys);
        const float wanted = fit * step.times;
        ASSERT_NO_FATAL_FAILURE(press(step.keys, [&] { return std::abs(viewer()->zoom() - wanted) < 1e-4f; }));
        // A zoom about the centre leaves a pan of zero untouched, so the comparison can be exact.
        EXPECT_EQ(viewer()->panX(), 0.0f);
        EXPECT_EQ(viewer()->panY(), 0.0f);
    }
}

TEST_F(ViewerKeys, ArrowsPanATenthOfThePaneAndFitCentresAgain)
{
    ASSERT_NO_FATAL_FAILURE(show(checkerboard(601, 401)));
    ASSERT_NO_FATAL_FAILURE(press("1", [&] { return viewer()->zoom() == 1.0f; }));
    // At zoom 1 a picture pixel is a device pixel, so a tenth of the pane in device pixels is also
    // the pan in picture pixels. The division is a whole-number one: a pane 605 wide pans by 60.
    const QSize pane = left->deviceSize();
    const struct {
        const char *key;
        float dx, dy;  // picture pixels the picture moves, y upward
    } arrows[] = {{"Right", -1, 0}, {"Left", 1, 0}, {"Down", 0, 1}, {"Up", 0, -1}};
    for (const auto &arrow : arrows) {
        SCOPED_TRACE(arrow.key);
        // The target builds on the current pan, so each arrow is measured from where the one
        // before left the picture. Both axes are compared, which also catches a key that moves the
        // wrong one.
        const float x = viewer()->panX() + arrow.dx * float(pane.width() / 10);
        const float y = viewer()->panY() + arrow.dy * float(pane.height() / 10);
        ASSERT_NO_FATAL_FAILURE(press(arrow.key, [&] { return viewer()->panX() == x && viewer()->panY() == y; }));
    }
    ASSERT_NO_FATAL_FAILURE(press("ctrl+9", [&] { return viewer()->panX() == 0.0f && viewer()->panY() == 0.0f; }));
    EXPECT_LT(viewer()->zoom(), 1.0f);
}

// Each texel of the picture carries its own column in red and row in green.
QImage addressedTexels(int size)
{
    // size may be at most 256, since a colour channel holds 8 bits and column 256 would read as 0
    // again. The constant blue marks a pixel as picture even at texel (0, 0), where red and green
    // are both zero.
    QImage image(size, size, QImage::Format_RGB888);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb(x, y, 0x80));
    return image;
}

TEST_F(ViewerKeys, CtrlWheelZoomsAboutThePointerKeepingItsTexel)
{
    ASSERT_NO_FATAL_FAILURE(show(addressedTexels(256)));
    ASSERT_NO_FATAL_FAILURE(press("1", [&] { return viewer()->zoom() == 1.0f; }));
    // Off the centre, where a zoom about the centre would move the picture.
    int width = 0;
    int height = 0;
    std::vector<Rgba16> pixels = readPane(left, viewer(), width, height);
    // At zoom 1 with the picture centred this lies near texel (58, 178), about 120 steps from the
    // centre's texel.
    const QPoint device(width / 2 - 70, height / 2 + 50);
    const auto texel = [&](const std::vector<Rgba16> &from) {
        const Rgba16 p = from[std::size_t(device.y()) * width + device.x()];
        // Brings a 16-bit level back to the 8-bit one the picture was drawn with, as 65535 / 255 =
        // 257: column 58 reads as 14906 and becomes 58 again.
        return QPoint(int(std::lround(p.r / 257.0)), int(std::lround(p.g / 257.0)));
    };
    const QPoint before = texel(pixels);
    ASSERT_GT(pixels[std::size_t(device.y()) * width + device.x()].b, 0) << "the pointer is off the picture";
    // Panes are read in device pixels but mapToGlobal() takes logical ones; at a ratio of 2,
    // device column 400 is logical column 200.
    const double ratio = left->devicePixelRatioF();
    const QPoint global = left->mapToGlobal(QPoint(int(device.x() / ratio), int(device.y() / ratio)));
    // Ctrl is held across both wheel clicks and let go in the same script, so it does not stay
    // down for later input.
    ASSERT_NO_FATAL_FAILURE(xdotool(xdoMoveTo(global) << "keydown" << "ctrl" << "click" << "4" << "click" << "4"
                                                      << "keyup" << "ctrl"));
    // Each click multiplies the zoom by 1.25, and 1.25 * 1.25 = 1.5625.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer()->zoom() - 1.5625f) < 1e-4f; }, 5000))
        << viewer()->zoom();
    pixels = readPane(left, viewer(), width, height);
    const QPoint after = texel(pixels);
    EXPECT_LE((after - before).manhattanLength(), 1) << before.x() << "," << before.y() << " became " << after.x()
                                                      << "," << after.y();
    EXPECT_GT((before - QPoint(128, 128)).manhattanLength(), 40) << "the centre's texel proves nothing";
}

TEST_F(ViewerKeys, FullScreenCoversTheScreenAndComesBack)
{
    const QSize size = window->size();
    const QPoint place = window->pos();
    const QSize screen = window->screen()->geometry().size();
    // On weston, Esc sent through the seat of its X11 backend has not been
    // seen to reach a full-screen window; F11 leaves it there.
    const std::vector<const char *> leaveKeys =
        testOnWayland() ? std::vector<const char *>{"F11"} : std::vector<const char *>{"F11", "Escape"};
    for (const char *leaveBy : leaveKeys) {
        SCOPED_TRACE(leaveBy);
        ASSERT_NO_FATAL_FAILURE(press("F11", [&] { return window->size() == screen; }));
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_FALSE(window->menuBar()->isVisible());
        EXPECT_FALSE(window->statusBar()->isVisible());
        QTest::qWait(200);
        const int panes = left->width() + right->width();
        EXPECT_GT(panes, screen.width() - 20) << "the panes do not split the screen's width";
        EXPECT_LE(std::abs(left->width() - right->width()), 1);
        // The pixel readout stays, under the panes; they have the rest.
        const auto *readout = window->findChild<QLabel *>("PixelReadoutLabel");
        ASSERT_NE(readout, nullptr);
        EXPECT_TRUE(readout->isVisible());
        EXPECT_GT(left->height() + readout->height(), screen.height() - 20);
        ASSERT_NO_FATAL_FAILURE(press(leaveBy, [&] { return window->size() == size; }));
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_TRUE(window->menuBar()->isVisible());
        EXPECT_TRUE(window->statusBar()->isVisible());
        // A Wayland client never learns where its window is.
        if (!testOnWayland()) {
            EXPECT_EQ(window->pos(), place);
        }
    }
}

// Every key the window answers to, its own and the display controls', is
// listed once, in the column of keys at the start of its line.
TEST_F(ViewerKeys, KeyboardShortcutsListEveryKeyOnce)
{
    QStringList lines;
    // Set up before the command is chosen, so that it is there when the box appears. The lines are
    // copied out because accept() closes the box.
    const FirstModal<AboutBox> box(20, [&](AboutBox &shown) {
        EXPECT_EQ(shown.windowTitle(), "Keyboard Shortcuts");
        lines = shown.text().split('\n', Qt::SkipEmptyParts);
        shown.accept();
    });
    auto *shortcuts = window->findChild<QAction *>("actionKeyboard_Shortcuts");
    ASSERT_NE(shortcuts, nullptr);
    // The seat of weston's X11 backend gives no places of menus on the screen.
    if (testOnWayland())
        shortcuts->trigger();
    else
        ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {window->findChild<QMenu *>("menuHelp")->menuAction(), shortcuts}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.seen(); }, 5000)) << "no Keyboard Shortcuts box came up";

    int withKeys = 0;
    for (const QAction *action : window->findChildren<QAction *>()) {
        if (action->shortcuts().isEmpty())
            continue;
        ++withKeys;
        // Only an action's first shortcut is looked up, in the native spelling.
        const QString keys = action->shortcuts().first().toString(QKeySequence::NativeText);
        const auto listed = std::count_if(lines.begin(), lines.end(), [&keys](const QString &line) {
            // The column of keys ends at the first run of two or more blanks, so single blanks
            // within it are kept. "A, B" splits into "A" and "B", and whole entries are compared:
            // F1 is not found in F11.
            const QString column = line.section(QRegularExpression("\\s{2,}"), 0, 0);
            return column.split(", ").contains(keys);
        });
        EXPECT_EQ(listed, 1) << action->objectName().toStdString() << " (" << keys.toStdString() << ")";
    }
    // Without a lower bound the loop would also pass if it found no actions with keys.
    EXPECT_GE(withKeys, 24) << "fewer commands with keys than the viewer has";
}

} // namespace
