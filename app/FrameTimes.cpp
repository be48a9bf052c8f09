/*
 * Prints a line for each frame a pane really shows, through a swap listener installed only when
 * the environment asks for it.
 */
#include "FrameTimes.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

void noteFrameTimes(zpvGLWidget *pane, const zpvViewer *viewer)
{
    const char *wanted = std::getenv("CORVANE_FRAME_TIMES");
    if (!pane || !viewer || !wanted || !*wanted)
        return;
    // The name is copied now, while the viewer is held by pointer and must outlive the listener.
    pane->addSwapListener([viewer, name = pane->objectName().toStdString()](bool bOnScreen) {
        if (!bOnScreen)
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "frame %lld %u %s\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     viewer->imagesTaken(), name.c_str());
    });
}
