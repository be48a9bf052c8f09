/*
 * Prints time stamps for start-up stages and, through a listener on the pane's swaps, for frames
 * shown, when the environment asks for them.
 */
#include "FrameTimes.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool timesWanted()
{
    const char *wanted = std::getenv("CORVANE_FRAME_TIMES");
    // Set but empty counts as not set.
    return wanted && *wanted;
}

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

void noteFrameTimes(zpvGLWidget *pane, const zpvViewer *viewer)
{
    if (!pane || !viewer || !timesWanted())
        return;
    // The listener copies the pane's name but holds only a pointer to the viewer, which must
    // outlive its calls.
    pane->addSwapListener([viewer, name = pane->objectName().toStdString()](bool bOnScreen) {
        if (bOnScreen)
            std::fprintf(stderr, "frame %lld %u %s\n", monotonicNs(), viewer->imagesTaken(), name.c_str());
    });
}

void noteStartupStage(const char *stage)
{
    if (timesWanted())
        std::fprintf(stderr, "stage %lld %s\n", monotonicNs(), stage);
}
