#pragma once

// The main window with the test ramp loaded, and the means to drive it the
// way the X server and the toolkit do: pointer events delivered to a pane and
// left to travel up to the window, menu actions triggered, and what the panes
// put on screen read back.
#include "MainWindowFixture.h"
#include "PaneProbe.h"

#include <QAction>
#include <QPoint>

#include <cstdint>
#include <vector>

class NavigationRig : public MainWindowFixture {
protected:
    // Start-up, then the test ramp through its menu action, then every
    // pending event handled so that nothing redraws behind a test's back.
    void SetUp() override;

    QAction *action(const char *objectName) const;

    // A pointer event as the toolkit delivers it from the X server: marked
    // spontaneous and handed to the widget under the pointer, which leaves it
    // to its parents. pos is in the target's own coordinates.
    void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons held);
    void sendWheel(QWidget *target, QPoint pos, QPoint angleDelta);

    // The swaps of one redraw of both panes, left first.
    std::vector<std::uintptr_t> bothPanesOnce(int times = 1) const;

    // What the X server shows in a pane's centre column, top to bottom.
    std::vector<std::uint16_t> screenColumn(zpvGLWidget *pane) const;

    // One level of the pane's framebuffer, in the probe's 16-bit units.
    int levelOf(zpvGLWidget *pane) const;
};

// Rows of a screen column that carry the picture rather than the black
// around it: [first, last].
struct LitSpan {
    int first = -1;
    int last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};
LitSpan litRun(const std::vector<std::uint16_t> &values);
