// `corvane FILE` as a user or a file manager runs it: the real program in a
// process of its own on the test's X server, read back from the screen.
#include "XPixelChannel.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace {

struct Colour16 {
    int r = 0, g = 0, b = 0;
};

// A window with this title anywhere below `parent`, or 0.
Window findWindow(Display *dpy, Window parent, const char *title)
{
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (qstrcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(dpy, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(solid(Qt::blue).save(dir.filePath("blue.png")));
        ASSERT_TRUE(solid(Qt::red).save(dir.filePath("-red.png"), "PNG"));
        QFile notes(dir.filePath("notes.png"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not an image at all\n");
    }

    void TearDown() override
    {
        stop();
        XCloseDisplay(dpy);
    }

    static QImage solid(Qt::GlobalColor colour)
    {
        QImage image(16, 8, QImage::Format_RGB888);
        image.fill(colour);
        return image;
    }

    void start(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        viewer.setProcessEnvironment(environment);
        viewer.setWorkingDirectory(dir.path());
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer.start(QCoreApplication::applicationDirPath() + "/corvane", arguments);
        ASSERT_TRUE(viewer.waitForStarted(10000));
    }

    void stop()
    {
        if (viewer.state() == QProcess::NotRunning)
            return;
        viewer.kill();
        viewer.waitForFinished(10000);
    }

    // What the screen shows at a point of the main window, given as a
    // fraction of its size.
    Colour16 screenAt(Window window, double fx, double fy)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, window, &attributes))
            return {};
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), static_cast<int>(attributes.width * fx),
                              static_cast<int>(attributes.height * fy), &x, &y, &child);
        XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return {};
        const unsigned long p = XGetPixel(image, 0, 0);
        const Colour16 c{xPixelChannel(p, image->red_mask), xPixelChannel(p, image->green_mask),
                         xPixelChannel(p, image->blue_mask)};
        XDestroyImage(image);
        return c;
    }

    // Waits until the main window is up and both panes, a quarter and three
    // quarters across it and `down` of the way down, pass `check`.
    bool bothPanesShow(const std::function<bool(const Colour16 &)> &check, double down = 0.5)
    {
        return QTest::qWaitFor(
            [&] {
                const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Veltra Corvane");
                return window && check(screenAt(window, 0.25, down)) && check(screenAt(window, 0.75, down));
            },
            30000);
    }

    static bool blue(const Colour16 &c) { return c.r < 2000 && c.g < 2000 && c.b > 63000; }
    static bool red(const Colour16 &c) { return c.r > 63000 && c.g < 2000 && c.b < 2000; }
    // The start-up quad: a mid grey.
    static bool grey(const Colour16 &c) { return c.r > 25000 && c.r < 40000 && c.r == c.g && c.g == c.b; }

    Display *dpy = nullptr;
    QTemporaryDir dir;
    QProcess viewer;
};

TEST_F(CommandLine, OpensTheFileItIsGiven)
{
    const QString display = QProcessEnvironment::systemEnvironment().value("DISPLAY");
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove("DISPLAY");
    const struct {
        const char *what;
        QStringList arguments;
        QProcessEnvironment environment;
        bool (*shows)(const Colour16 &);
    } cases[] = {
        {"a file", {dir.filePath("blue.png")}, QProcessEnvironment::systemEnvironment(), blue},
        // The toolkit takes its own options, values included, before the file.
        {"the toolkit's options", {"-display", display, dir.filePath("blue.png")}, noDisplay, blue},
        {"several files: the first", {"blue.png", "-red.png"}, QProcessEnvironment::systemEnvironment(), blue},
        {"a name after --", {"--", "-red.png"}, QProcessEnvironment::systemEnvironment(), red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(c.arguments, c.environment));
        EXPECT_TRUE(bothPanesShow(c.shows));
        EXPECT_FALSE(findWindow(dpy, DefaultRootWindow(dpy), "Corvane")) << "a warning came up";
        stop();
    }
}

TEST_F(CommandLine, AFileThatDoesNotOpenLeavesTheStartUpPictureAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start({"notes.png"}, QProcessEnvironment::systemEnvironment()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findWindow(dpy, DefaultRootWindow(dpy), "Corvane") != 0; }, 30000))
        << "no warning came up";
    // Below the warning, which sits over the middle of the window.
    EXPECT_TRUE(bothPanesShow(grey, 0.85));
}

} // namespace
