/*
 * Reads the CORVANE_TEST_* variables on each call; an unset depth counts as 0, meaning no display.
 */
#include "TestDisplay.h"

#include <cstdlib>
#include <cstring>

int testDisplayDepth()
{
    const char *depth = std::getenv("CORVANE_TEST_DEPTH");
    return depth ? std::atoi(depth) : 0;
}

bool testOnWayland()
{
    const char *wayland = std::getenv("CORVANE_TEST_WAYLAND");
    return wayland && std::strcmp(wayland, "1") == 0;
}
