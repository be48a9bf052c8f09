// Every test binary runs inside one QApplication. Tests that need an X server
// name its depth through CORVANE_TEST_DEPTH; the test script exports
// CORVANE_DISPLAY_30 and CORVANE_DISPLAY_24 for the servers it started. A
// missing server is a failure, never a skip: a GL test that silently does not
// run proves nothing.
#include "TestDisplay.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// Mesa unloads its driver before the leak checker reports, which leaves the
// driver's own leaks without a name to suppress them by; pinning the driver
// keeps it named.
static void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#else
static void keepGlDriverLoaded() {}
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int depth = testDisplayDepth();
    if (depth != 0) {
        const std::string var = "CORVANE_DISPLAY_" + std::to_string(depth);
        const char *display = std::getenv(var.c_str());
        if (!display || !*display) {
            std::fprintf(stderr, "%s is not set: run the tests through .ci/run-tests.sh, "
                                 "which starts the virtual X servers\n", var.c_str());
            return 2;
        }
        setenv("DISPLAY", display, 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    keepGlDriverLoaded();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
