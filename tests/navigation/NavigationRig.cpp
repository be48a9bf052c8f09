/*
 * Loads the test image into the main window, feeds its panes pointer events, and reads back what
 * they show. screenColumn takes one column of a pane's grabbed pixels and litRun reduces it to a
 * span of rows, while bothPanesOnce builds the list a test compares with the swap log.
 */
#include "NavigationRig.h"

#include "SwapLog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

void NavigationRig::SetUp()
{
    MainWindowFixture::SetUp();
    // A fatal assertion in the base only leaves the base's SetUp, so it must be checked here.
    if (HasFatalFailure())
        return;
    QAction *testImage = action("actionTest_Image");
    ASSERT_TRUE(testImage);
    testImage->trigger();
    ASSERT_TRUE(viewer()->hasImage());
    QTest::qWait(50);
}

QAction *NavigationRig::action(const char *objectName) const
{
    return window->findChild<QAction *>(objectName);
}

void NavigationRig::sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                              Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivery is synchronous, so the event can live on the stack.
    qApp->notify(target, &event);
}

// Only spontaneous wheel events travel up to the parents; the toolkit keeps a
// synthesised one at the widget it was sent to.
void NavigationRig::sendWheel(QWidget *target, QPoint pos, QPoint angleDelta)
{
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

std::vector<std::uintptr_t> NavigationRig::bothPanesOnce(int times) const
{
    // Order counts: two redraws give left, right, left, right.
    std::vector<std::uintptr_t> swaps;
    for (int i = 0; i < times; ++i) {
        swaps.push_back(paneSwapId(left));
        swaps.push_back(paneSwapId(right));
    }
    return swaps;
}

std::vector<std::uint16_t> NavigationRig::screenColumn(zpvGLWidget *pane) const
{
    int width = 0;
    int height = 0;
    const auto pixels = grabPaneWindow(pane, width, height);
    if (pixels.empty())
        return {};
    return redColumn(pixels, width, height, width / 2);
}

int NavigationRig::levelOf(zpvGLWidget *pane) const
{
    // Integer division: 8 bits give 65535 / 255 = 257, 10 bits 65535 / 1023 = 64.
    return 65535 / ((1 << pane->bitsPerChannel()) - 1);
}

LitSpan litRun(const std::vector<std::uint16_t> &values)
{
    // Dark rows between lit ones count too: 0, 5, 0, 7 gives first 1, last 3, length 3. With
    // nothing lit both stay -1.
    LitSpan run;
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        if (values[i] > 0) {
            if (run.first < 0)
                run.first = i;
            run.last = i;
        }
    return run;
}
