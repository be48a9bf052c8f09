// The main window keeps the size it has: a long file name in the status bar
// does not widen it, and leaving full screen brings it back as it was,
// maximized or at its size, without holding it there afterwards.
#include "MainWindowFixture.h"
#include "TestDisplay.h"
#include "Xdotool.h"

#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

#include <functional>

namespace {

// What the window system itself reports about the window: the sizes and
// states it sends, not those the program sets.
class WindowSystemReports : public QObject {
public:
    explicit WindowSystemReports(QWindow *window) : pWindow(window) { pWindow->installEventFilter(this); }
    ~WindowSystemReports() override { pWindow->removeEventFilter(this); }

    int sizes = 0;
    int statesLeavingFullScreen = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!event->spontaneous())
            return false;
        if (event->type() == QEvent::Resize)
            ++sizes;
        else if (event->type() == QEvent::WindowStateChange && !(pWindow->windowStates() & Qt::WindowFullScreen)) {
            ++statesLeavingFullScreen;
        }
        return false;
    }

private:
    QWindow *pWindow;
};

class WindowSize : public MainWindowFixture {
protected:
    void openPicture(const QString &name)
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(name);
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path, "PNG"));
        const unsigned before = viewer()->imagesTaken();
        window->openImage(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > before && !window->isOpening(); }, 20000))
            << "not shown";
    }

    void press(const char *key, const std::function<bool()> &until)
    {
        ASSERT_NO_FATAL_FAILURE(pressKeys({key}));
        ASSERT_TRUE(QTest::qWaitFor(until, 5000)) << key << " did not take effect";
    }

    // F11 as the user presses it, until the window covers the screen.
    void enterFullScreen()
    {
        if (!window->isActiveWindow()) {
            ASSERT_NO_FATAL_FAILURE(takeKeyboard(window.get()));
        }
        const QSize screen = window->screen()->geometry().size();
        ASSERT_NO_FATAL_FAILURE(press("F11", [&] { return window->isFullScreen() && window->size() == screen; }));
    }

    // F11 again, until the window system has given its answer to the
    // leaving: on Wayland the state the compositor confirms, with the size
    // that comes with it; on X the server's report of the size.
    void leaveFullScreen(QSize expected)
    {
        WindowSystemReports reports(window->windowHandle());
        ASSERT_NO_FATAL_FAILURE(pressKeys({"F11"}));
        const bool back = QTest::qWaitFor([&] {
            const bool answered = testOnWayland() ? reports.statesLeavingFullScreen > 0 : reports.sizes > 0;
            return !window->isFullScreen() && answered && window->size() == expected;
        }, 5000);
        ASSERT_TRUE(back) << "left full screen at " << window->width() << " x " << window->height() << ", not "
                          << expected.width() << " x " << expected.height();
    }

    QTemporaryDir dir;
};

TEST_F(WindowSize, ALongFileNameIsElidedToTheRoomItHasAndLeavesTheWindowAsWide)
{
    const QSize size = window->size();
    const int panes = left->width() + right->width();
    const struct {
        QString name;
        bool whole;
    } cases[] = {
        {"short.png", true},
        {"a-long-name-" + QString(184, QLatin1Char('x')) + ".png", false},
    };
    auto *label = window->statusBar()->findChild<QLabel *>("statusFileName");
    ASSERT_NE(label, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        ASSERT_NO_FATAL_FAILURE(openPicture(c.name));
        // What the label shows from the start; then the window takes its
        // layout's new minimum as soon as the layout is done, before the
        // window system hears of it.
        const QString shownFirst = label->text();
        QCoreApplication::sendPostedEvents();
        window->layout()->activate();
        EXPECT_EQ(label->text().toStdString(), shownFirst.toStdString());
        EXPECT_EQ(window->size(), size);
        EXPECT_EQ(left->width() + right->width(), panes);
        EXPECT_LE(window->minimumSizeHint().width(), size.width());
        EXPECT_EQ(label->toolTip().toStdString(), dir.filePath(c.name).toStdString());
        EXPECT_TRUE(label->isVisible());
        EXPECT_LE(label->geometry().right(), window->statusBar()->width());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        if (c.whole) {
            EXPECT_EQ(label->text().toStdString(), c.name.toStdString());
        } else {
            // Elided in the middle: the start and the extension stay.
            EXPECT_NE(label->text().toStdString(), c.name.toStdString());
            EXPECT_TRUE(label->text().startsWith("a-long-name-")) << qPrintable(label->text());
            EXPECT_TRUE(label->text().endsWith("xx.png")) << qPrintable(label->text());
            EXPECT_TRUE(label->text().contains(QChar(0x2026))) << qPrintable(label->text());
        }
    }
    // Given the room, the whole name shows.
    const int missing = label->fontMetrics().horizontalAdvance(cases[1].name) - label->contentsRect().width();
    ASSERT_GT(missing, 0);
    window->resize(size.width() + missing + 40, size.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == cases[1].name; }, 5000)) << qPrintable(label->text());
}

TEST_F(WindowSize, LeavingFullScreenRestoresAMaximizedWindowAsMaximized)
{
    const QSize normal = window->size();
    window->showMaximized();
    // A compositor sizes the window itself; an X server without a window
    // manager leaves it as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && (!testOnWayland() || window->size() != normal); }, 5000));
    QTest::qWait(100);
    const QSize maximized = window->size();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(enterFullScreen());
        ASSERT_NO_FATAL_FAILURE(leaveFullScreen(maximized));
        EXPECT_TRUE(window->isMaximized());
        EXPECT_TRUE(window->windowHandle()->windowStates() & Qt::WindowMaximized);
    }
}

// Once the window system has answered the leaving, a resize is the user's
// and stays; so does what full screen next comes back to.
TEST_F(WindowSize, AResizeAfterLeavingFullScreenStays)
{
    const QSize first = window->size();
    ASSERT_NO_FATAL_FAILURE(enterFullScreen());
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen(first));
    const QSize user = first + QSize(111, 57);
    // On X as a window manager resizes for the user; a Wayland client's
    // size is its own to set.
    if (testOnWayland())
        window->resize(user);
    else
        ASSERT_NO_FATAL_FAILURE(xdotool({"windowsize", QString::number(window->winId()), QString::number(user.width()),
                                         QString::number(user.height())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == user; }, 5000));
    ASSERT_NO_FATAL_FAILURE(enterFullScreen());
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen(user));
    EXPECT_EQ(window->size(), user);
}

} // namespace
