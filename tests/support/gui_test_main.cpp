// Every test binary runs inside one QApplication. Tests that need a display
// name its depth through CORVANE_TEST_DEPTH, CORVANE_TEST_WAYLAND=1 when they
// run on a Wayland compositor rather than an X server, and CORVANE_TEST_SERVER
// for a server of that depth with something special (DPI144: Xft.dpi 144;
// SCALE2: a compositor output of scale 2). The test script exports
// CORVANE_DISPLAY_30, CORVANE_DISPLAY_24 and CORVANE_DISPLAY_30_DPI144 for the
// X servers and CORVANE_WAYLAND_30, CORVANE_WAYLAND_24 (with and without
// 10-bit buffer formats) and CORVANE_WAYLAND_30_SCALE2 for the compositors it
// started. A missing server is a failure, never a skip: a GL test
// that silently does not run proves nothing.
#include "TestDisplay.h"

#include <QApplication>
#include <QTemporaryDir>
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
        const bool wayland = testOnWayland();
        std::string var = (wayland ? "CORVANE_WAYLAND_" : "CORVANE_DISPLAY_") + std::to_string(depth);
        if (const char *server = std::getenv("CORVANE_TEST_SERVER"); server && *server)
            var += std::string("_") + server;
        const char *display = std::getenv(var.c_str());
        if (!display || !*display) {
            std::fprintf(stderr, "%s is not set: run the tests through .ci/run-tests.sh, "
                                 "which starts the virtual X servers and compositors\n", var.c_str());
            return 2;
        }
        if (wayland) {
            setenv("WAYLAND_DISPLAY", display, 1);
            setenv("QT_QPA_PLATFORM", "wayland", 1);
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display, 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
    }
    keepGlDriverLoaded();
    // The viewer remembers settings; a test's must never reach the user's,
    // nor another run's. Programs a test starts inherit the same folder.
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The toolkit's Wayland client (6.4) can hang for good as it ends: its
    // event thread, handling a frame callback of a window that is gone,
    // waits on that window's lock while the display waits for the thread.
    // Everything the tests check has been checked by then. The sanitizer
    // build goes through the teardown all the same: what the toolkit and
    // the libraries below it free there is what the leak checker is to see
    // freed.
#if !defined(__SANITIZE_ADDRESS__)
    if (testOnWayland()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
#endif
    return result;
}
