/*
 * Both swap listeners share one record, and the first swap that finds both panes shown and the
 * context alive posts the work to the event loop.
 */
#include "AfterFirstFrame.h"

#include "zpvGLWidget.h"

#include <QPointer>
#include <QTimer>

#include <memory>

void afterFirstFrame(zpvGLWidget *left, zpvGLWidget *right, QObject *context, std::function<void()> work)
{
    struct Watch {
        bool leftShown = false;
        bool rightShown = false;
        bool done = false;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    auto watch = std::make_shared<Watch>();
    watch->context = context;
    watch->work = std::move(work);
    const auto noteFrame = [watch](bool &shown, bool bOnScreen) {
        // Once true it stays true, so the two panes need not show their frames at the same time.
        shown = shown || bOnScreen;
        if (watch->done || !watch->leftShown || !watch->rightShown || !watch->context)
            return;
        // Set before the timer fires: swaps that come in between post no second run.
        watch->done = true;
        // Not from inside the pane's swap: the other pane may be next in line to draw.
        QTimer::singleShot(0, watch->context, [watch] { watch->work(); });
    };
    left->addSwapListener([watch, noteFrame](bool bOnScreen) { noteFrame(watch->leftShown, bOnScreen); });
    right->addSwapListener([watch, noteFrame](bool bOnScreen) { noteFrame(watch->rightShown, bOnScreen); });
}
