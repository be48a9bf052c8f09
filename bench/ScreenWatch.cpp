/*
 * Compares grabs of the screen's top-left corner, taken on a 5 ms beat, to find when a launched
 * program last changed it. The constructor opens the display and fixes the watched area; launch()
 * keeps a grab from before the start, polls until the picture settles, reads the resident size,
 * stops the program and waits for the first grab's picture to return. Without a display, launch()
 * gives back the default timing.
 */
#include "ScreenWatch.h"

#include "ProcessFigures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <algorithm>
#include <cstring>

namespace {

// As often as the issue's own figures for other viewers were watched.
constexpr long kPollNs = 5000000;
constexpr int kStillMs = 1000;
constexpr int kLimitMs = 60000;
// Larger than the main window's first size, and than the window any of the
// compared viewers opens by default; the picture of each lands in it.
constexpr int kWatchedSide = 1024;

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The deadline is absolute, so a sleep cut short by a signal can be started again without growing
// longer, and a deadline already past returns at once.
void sleepUntil(long long ns)
{
    const timespec until{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

} // namespace

ScreenWatch::ScreenWatch() : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        return;
    root_ = RootWindow(display_, DefaultScreen(display_));
    width_ = std::min(kWatchedSide, DisplayWidth(display_, DefaultScreen(display_)));
    height_ = std::min(kWatchedSide, DisplayHeight(display_, DefaultScreen(display_)));
}

ScreenWatch::~ScreenWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

bool ScreenWatch::grab(QByteArray &pixels) const
{
    XImage *image = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (!image)
        return false;
    // Copies the pixels, since XDestroyImage frees the buffer they lie in.
    pixels = QByteArray(image->data, image->bytes_per_line * image->height);
    XDestroyImage(image);
    return true;
}

ScreenTiming ScreenWatch::launch(const QString &program, const QStringList &arguments,
                                 const QStringList &environment)
{
    ScreenTiming timing;
    QByteArray before;
    if (!ready() || !grab(before))
        return timing;
    QProcess child;
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        childEnvironment.insert(entry.section('=', 0, 0), entry.section('=', 1));
    child.setProcessEnvironment(childEnvironment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    const long long start = monotonicNs();
    child.start(program, arguments);
    if (!child.waitForStarted(10000))
        return timing;
    QByteArray last = before;
    QByteArray now;
    long long lastChange = 0;
    for (long long tick = start + kPollNs;; tick += kPollNs) {
        sleepUntil(tick);
        // Noted before the grab, so the time the grab itself takes is not added to the change.
        const long long seen = monotonicNs();
        if (grab(now) && now != last) {
            lastChange = seen;
            last.swap(now);
        }
        // While lastChange is 0 nothing has changed yet, and a slow starter is not taken for a
        // still screen.
        const bool still = lastChange && seen - lastChange > kStillMs * 1000000LL;
        if (still || seen - start > kLimitMs * 1000000LL || child.state() == QProcess::NotRunning)
            break;
    }
    // Has to come before stopChild(), after which the process has no statm to read.
    timing.residentMiB = residentMiBOf(child.processId());
    stopChild(child);
    // The next program starts on the same screen as this one did.
    QElapsedTimer cleared;
    cleared.start();
    // Gives up after five seconds, so a screen that never returns to its earlier picture cannot
    // hold up the bench.
    while (grab(now) && now != before && cleared.elapsed() < 5000)
        sleepUntil(monotonicNs() + kPollNs);
    if (lastChange)
        timing.lastChangeMs = (lastChange - start) / 1e6;
    return timing;
}
