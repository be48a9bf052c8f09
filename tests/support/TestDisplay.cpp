#include "TestDisplay.h"

#include <cstdlib>

int testDisplayDepth()
{
    const char *depth = std::getenv("CORVANE_TEST_DEPTH");
    return depth ? std::atoi(depth) : 0;
}
