// The panes as a Wayland compositor sees them: one sub-surface each, hung on
// the window's surface at the pane's place, fed buffers of the pane's depth,
// transparent to the pointer, and never holding up the event loop.
#include "MainWindowFixture.h"
#include "MenuThenDrag.h"
#include "ProtocolLog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A swap that waits for the compositor's frame callback never returns while
// nothing of the surface is on screen: before the pane's sub-surface is
// hung on the window, and while the window is hidden or minimised. Such a
// hang ends the test run within a minute, with a message, rather than at the
// test's time limit.
class HangWatchdog {
public:
    HangWatchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!stopped_.wait_for(lock, std::chrono::seconds(60), [this] { return stop_; })) {
                  std::fprintf(stdout, "the event loop stood still for 60 s: a buffer swap blocked\n");
                  std::fflush(stdout);
                  std::_Exit(3);
              }
          })
    {
    }
    ~HangWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_one();
        thread_.join();
    }
    HangWatchdog(const HangWatchdog &) = delete;
    HangWatchdog &operator=(const HangWatchdog &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

class WaylandPanes : public MainWindowFixture {
protected:
    void SetUp() override
    {
        watchdog = std::make_unique<HangWatchdog>();
        // Before the window exists, so that the log holds its whole life.
        log = std::make_unique<ProtocolLog>();
        MainWindowFixture::SetUp();
    }

    void TearDown() override
    {
        window.reset();
        log.reset();
        watchdog.reset();
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(name); }

    // Both panes' records from the log, left first (the one further left).
    std::pair<SubsurfaceRecord, SubsurfaceRecord> paneRecords() const
    {
        const auto records = log->subsurfaces();
        EXPECT_EQ(records.size(), 2u);
        if (records.size() != 2)
            return {};
        const SubsurfaceRecord &a = records.begin()->second;
        const SubsurfaceRecord &b = std::next(records.begin())->second;
        return a.x < b.x ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    QPoint inWindow(QWidget *pane) const { return pane->mapTo(window.get(), QPoint(0, 0)); }

    std::unique_ptr<HangWatchdog> watchdog;
    std::unique_ptr<ProtocolLog> log;
};

TEST_F(WaylandPanes, CompositorReceivesTenBitBuffersLeftAndEightBitRight)
{
    action("actionTest_Image")->trigger();
    QTest::qWait(100);
    const auto [leftRecord, rightRecord] = paneRecords();
    ASSERT_FALSE(leftRecord.formats.empty());
    ASSERT_FALSE(rightRecord.formats.empty());
    for (std::uint32_t format : leftRecord.formats)
        EXPECT_TRUE(isTenBitFormat(format)) << std::hex << format;
    for (std::uint32_t format : rightRecord.formats)
        EXPECT_TRUE(isEightBitFormat(format)) << std::hex << format;
    const std::uint32_t windowSurface = log->lastWindowSurface();
    EXPECT_NE(windowSurface, 0u);
    EXPECT_EQ(leftRecord.parent, windowSurface);
    EXPECT_EQ(rightRecord.parent, windowSurface);
    std::printf("buffer formats: left %.4s, right %s\n",
                reinterpret_cast<const char *>(&leftRecord.formats.back()),
                rightRecord.formats.back() == kShmArgb8888 ? "AR24" : "another 8-bit format");
}

// The output's scale this run's compositor was started with.
int outputScale()
{
    return qEnvironmentVariable("CORVANE_TEST_SERVER") == "SCALE2" ? 2 : 1;
}

TEST_F(WaylandPanes, SurfacesStayOnTheirPanesWhenTheWindowResizes)
{
    // Surface units are the window's: device-independent pixels here, as no
    // fractional factor is set on top of the output's scale.
    const int scale = outputScale();
    ASSERT_EQ(window->devicePixelRatio(), scale);
    const auto check = [this, scale](const char *when) {
        action("actionTest_Image")->trigger();
        QTest::qWait(200);
        const auto [leftRecord, rightRecord] = paneRecords();
        // One offset for both panes (the window's decoration), whatever the size.
        const QPoint leftOffset = QPoint(leftRecord.x, leftRecord.y) - inWindow(left);
        const QPoint rightOffset = QPoint(rightRecord.x, rightRecord.y) - inWindow(right);
        EXPECT_EQ(leftOffset, rightOffset) << when;
        EXPECT_GE(leftOffset.x(), 0) << when;
        for (const auto &[pane, record] : {std::make_pair(left, leftRecord), std::make_pair(right, rightRecord)}) {
            // Drawn in device pixels, covering exactly the pane.
            EXPECT_EQ(record.bufferScale, scale) << when;
            EXPECT_EQ(QSize(record.lastBufferWidth, record.lastBufferHeight), pane->deviceSize()) << when;
            EXPECT_EQ(QSize(record.lastBufferWidth, record.lastBufferHeight), pane->size() * scale) << when;
            EXPECT_EQ(record.opaque, QRect(QPoint(0, 0), pane->size())) << when;
        }
        return leftOffset;
    };
    const QPoint before = check("as opened");
    const int rightXBefore = inWindow(right).x();
    window->resize(window->width() + 201, window->height() + 77);
    QTest::qWait(300);
    ASSERT_GT(inWindow(right).x(), rightXBefore + 50);
    EXPECT_EQ(check("widened"), before);
    window->resize(700, 560);
    QTest::qWait(300);
    EXPECT_EQ(check("narrowed"), before);
}

TEST_F(WaylandPanes, ShowingTheWindowAgainHangsThePanesOnItsNewSurface)
{
    const std::uint32_t first = log->lastWindowSurface();
    window->hide();
    QTest::qWait(100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(200);
    const std::uint32_t second = log->lastWindowSurface();
    ASSERT_NE(second, 0u);
    const auto [leftRecord, rightRecord] = paneRecords();
    EXPECT_EQ(leftRecord.parent, second) << "first window surface " << first;
    EXPECT_EQ(rightRecord.parent, second);
    EXPECT_FALSE(leftRecord.formats.empty());
}

// The loop keeps turning while the panes draw into a window that nobody sees.
TEST_F(WaylandPanes, HiddenOrMinimisedWindowLeavesTheEventLoopRunning)
{
    const auto drawWhileTheLoopRuns = [this](const char *when) {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);
        for (int i = 0; i < 30; ++i) {
            action("actionView_mode")->trigger();  // each one draws both panes
            QTest::qWait(10);
        }
        EXPECT_GE(ticks, 10) << when;
    };
    window->showMinimized();
    QTest::qWait(200);
    drawWhileTheLoopRuns("minimised");
    // Only the compositor brings a minimised window back; hiding it does too.
    window->hide();
    QTest::qWait(100);
    drawWhileTheLoopRuns("hidden");
    window->showNormal();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

TEST_F(WaylandPanes, ExitEndsTheLoopWithZero)
{
    QTimer::singleShot(100, window.get(), [this] { action("actionExit")->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

// The real pointer of the compositor's seat, moved with xdotool on the X
// server that weston's X11 backend runs in. Full screen, the window's
// surface starts at the output's corner, so window and screen coordinates
// agree.
class WaylandPointer : public WaylandPanes {
protected:
    void SetUp() override
    {
        WaylandPanes::SetUp();
        if (HasFatalFailure())
            return;
        seatDisplay = qEnvironmentVariable("CORVANE_WAYLAND_30_X_DISPLAY");
        ASSERT_FALSE(seatDisplay.isEmpty()) << "CORVANE_WAYLAND_30_X_DISPLAY names the X server of weston's seat";
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
        window->showFullScreen();
        QTest::qWait(500);
        action("actionTest_Image")->trigger();
        QTest::qWait(100);
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", seatDisplay);
        process.setProcessEnvironment(env);
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    QStringList moveTo(QWidget *pane, QPoint at) const
    {
        const QPoint p = inWindow(pane) + at;
        return {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
    }

    QString seatDisplay;
};

TEST_F(WaylandPointer, DragAcrossBothPanesPans)
{
    const float zoom = viewer()->zoom();
    const QPoint from(left->width() - 60, 150);
    const QPoint to(30, 190);
    const QPoint travelled = inWindow(right) + to - inWindow(left) - from;
    QStringList script = moveTo(left, from);
    script << "mousedown" << "1";
    script << moveTo(right, to);
    script << "mouseup" << "1";
    xdotool(script);
    const float expectedX = travelled.x() / zoom;
    const float expectedY = -travelled.y() / zoom;
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(viewer()->panX() - expectedX) < 1e-3f; }, 5000))
        << viewer()->panX() << " expected " << expectedX;
    EXPECT_NEAR(viewer()->panY(), expectedY, 1e-3);
}

TEST_F(WaylandPointer, WheelOverEachPaneZooms)
{
    const float fit = viewer()->zoom();
    QStringList script = moveTo(left, QPoint(80, 120));
    script << "click" << "4";
    script << moveTo(right, QPoint(80, 120));
    script << "click" << "4";
    xdotool(script);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->zoom() >= fit + 2 / 30.0f - 1e-5f; }, 5000))
        << viewer()->zoom() << " from " << fit;
}

// The window fills the output from its corner, so a point in the window is
// the same point on the seat's screen, popups included.
class WaylandPointerAfterAMenu : public WaylandPointer, public ::testing::WithParamInterface<MenuThenDrag> {};

TEST_P(WaylandPointerAfterAMenu, DragPansByThePointersDistance)
{
    MenuThenDragPlaces places;
    auto *menu = window->findChild<QMenu *>("menuView");
    places.menu = menu;
    places.command = action("actionTest_Image");
    QMenuBar *bar = window->menuBar();
    const QPoint title = bar->mapTo(window.get(), bar->actionGeometry(menu->menuAction()).center());
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--sync", QString::number(title.x()), QString::number(title.y()), "click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << "the menu did not open";
    places.commandAt = menu->mapToGlobal(menu->actionGeometry(action("actionTest_Image")).center())
                     - window->mapToGlobal(QPoint(0, 0));
    places.dragFrom = inWindow(left) + QPoint(left->width() / 2, left->height() / 2);
    expectChoiceThenDragToPan(GetParam(), places, *viewer(), [this](const QStringList &arguments) {
        xdotool(arguments);
        return !HasFatalFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(, WaylandPointerAfterAMenu, ::testing::ValuesIn(kMenuThenDragRows),
                         [](const ::testing::TestParamInfo<MenuThenDrag> &row) { return row.param.name; });

} // namespace
