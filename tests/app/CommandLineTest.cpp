// `corvane FILE` as a user or a file manager runs it: the real program in a
// process of its own on the test's X server, read back from the screen.
#include "KeptGlDriver.h"
#include "XPixelChannel.h"
#include "Xdotool.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One screen pixel with its channels spread over 0 to 65535, whatever the display's depth. The
// default, black, also stands for a pixel that could not be read.
struct Colour16 {
    int r = 0, g = 0, b = 0;
};

// A window with this title anywhere below `parent`, or 0.
Window findWindow(Display *dpy, Window parent, const char *title)
{
    // Xlib fills in root and parent whether they are wanted or not. The search goes all the way
    // down because a window manager may put a program's window inside a frame of its own.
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
            // The whole title has to match: the warning box's title is also the last word of the
            // main window's.
            if (qstrcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(dpy, children[i], title);
    }
    // The list is null for a window without children.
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
        // The leading dash makes the name look like an option, which the "--" case needs.
        ASSERT_TRUE(solid(Qt::red).save(dir.filePath("-red.png"), "PNG"));
        QFile notes(dir.filePath("notes.png"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // An image's name on plain text, so that opening it fails in the decoder.
        notes.write("not an image at all\n");
    }

    void TearDown() override
    {
        // Ends a program that a failed check left running, so that its window does not turn up in
        // the next test.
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
        // Set for each run, because some cases take DISPLAY away.
        viewer.setProcessEnvironment(environment);
        // Lets the cases name files without a path, as in "blue.png".
        viewer.setWorkingDirectory(dir.path());
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program is expected in the same directory as the test's own executable.
        viewer.start(QCoreApplication::applicationDirPath() + "/corvane", arguments);
        // A fatal failure leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(viewer.waitForStarted(10000));
    }

    void stop()
    {
        // Makes a second call harmless: the loops stop each case themselves and TearDown calls
        // this again.
        if (viewer.state() == QProcess::NotRunning)
            return;
        // Killing works even while a warning box waits for an answer. The wait matters because
        // QProcess cannot start again until the old process has ended.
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
        // Inside a frame the window's own x and y are relative to that frame, so the point is
        // translated to the root window. With a width of 1000, fx = 0.25 is column 250 of the
        // window.
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), static_cast<int>(attributes.width * fx),
                              static_cast<int>(attributes.height * fy), &x, &y, &child);
        // Reads the root window and not the program's, so that anything lying over the window is
        // seen too.
        XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return {};
        // Where each channel sits in the pixel depends on the display's depth; the image's masks
        // tell.
        const unsigned long p = XGetPixel(image, 0, 0);
        const Colour16 c{xPixelChannel(p, image->red_mask), xPixelChannel(p, image->green_mask),
                         xPixelChannel(p, image->blue_mask)};
        XDestroyImage(image);
        return c;
    }

    // How far down the main window, as a fraction of its height, the middle
    // row of the pane a quarter across it lies: the menu bar above the panes
    // is not as tall as the pixel readout and the status bar below them.
    double paneMiddle(Window window)
    {
        XWindowAttributes whole;
        if (!XGetWindowAttributes(dpy, window, &whole) || whole.height <= 0)
            return 0.5;
        // The pane's own window is the deepest one at that point.
        Window pane = window;
        for (Window child = window; child;) {
            pane = child;
            int x = 0;
            int y = 0;
            if (!XTranslateCoordinates(dpy, window, pane, whole.width / 4, whole.height / 2, &x, &y, &child))
                return 0.5;
        }
        XWindowAttributes shown;
        int left = 0;
        int top = 0;
        Window unused = 0;
        if (pane == window || !XGetWindowAttributes(dpy, pane, &shown)
            || !XTranslateCoordinates(dpy, pane, window, 0, 0, &left, &top, &unused))
            return 0.5;
        return (top + shown.height / 2.0) / whole.height;
    }

    // Waits until the main window is up and both panes, a quarter and three
    // quarters across it and `down` of the way down, pass `check`.
    bool bothPanesShow(const std::function<bool(const Colour16 &)> &check, double down = 0.5)
    {
        // The window is looked up anew at each try, since it does not exist at first. Both panes
        // must pass in the same try.
        return QTest::qWaitFor(
            [&] {
                const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Veltra Corvane");
                return window && check(screenAt(window, 0.25, down)) && check(screenAt(window, 0.75, down));
            },
            30000);
    }

    static bool blue(const Colour16 &c) { return c.r < 2000 && c.g < 2000 && c.b > 63000; }
    static bool red(const Colour16 &c) { return c.r > 63000 && c.g < 2000 && c.b < 2000; }
    static bool green(const Colour16 &c) { return c.r < 2000 && c.g > 63000 && c.b < 2000; }
    // The start-up quad: a mid grey.
    static bool grey(const Colour16 &c) { return c.r > 25000 && c.r < 40000 && c.r == c.g && c.g == c.b; }

    Display *dpy = nullptr;
    QTemporaryDir dir;
    // One process at a time, used again for each case of a table.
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
        {"several files: the first", {"blue.png", "--", "-red.png"}, QProcessEnvironment::systemEnvironment(), blue},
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

// Over SSH or in a script there may be no display at all.
TEST_F(CommandLine, HelpVersionAndBadOptionsNeedNoDisplay)
{
    // All three have to go: with one left, the toolkit could still find a display or be told which
    // platform to use.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove("DISPLAY");
    noDisplay.remove("WAYLAND_DISPLAY");
    noDisplay.remove("QT_QPA_PLATFORM");
    const struct {
        QStringList arguments;
        int exitCode;
        const char *output;  // on stdout, or on stderr when the code is not 0
    } cases[] = {
        {{"--help"}, 0, "--fullscreen"},
        {{"-h"}, 0, "--zoom <1|fit>"},
        {{"--help"}, 0, "Ctrl+0, 1"},
        {{"--help"}, 0, "PgDown, Space"},
        {{"--help"}, 0, "Shift+E "},
        {{"--help"}, 0, "\n  L                 the luminance, as grey\n"},
        {{"--version"}, 0, "Veltra Corvane "},
        {{"--bogus", "blue.png"}, 2, "bogus"},
        {{"--zoom", "3"}, 2, "--zoom takes 1 or fit"},
        {{"--zoom"}, 2, "zoom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The fixture's process forwards its output to the test's log, where it could not be read
        // back, so each case has its own.
        QProcess process;
        process.setProcessEnvironment(noDisplay);
        process.setWorkingDirectory(dir.path());
        process.start(QCoreApplication::applicationDirPath() + "/corvane", c.arguments);
        // Doubles as the proof that the program ends by itself and does not wait in a window.
        ASSERT_TRUE(process.waitForFinished(10000));
        // Tells a crash from an ordinary exit, as the exit code alone would not.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Requested text belongs on standard output and complaints on standard error; the other
        // stream must stay empty, so that a script can pipe the help.
        EXPECT_TRUE((c.exitCode == 0 ? out : err).contains(c.output)) << out.toStdString() << err.toStdString();
        EXPECT_TRUE((c.exitCode == 0 ? err : out).isEmpty());
    }
}

// Before the file or after it, an option counts.
TEST_F(CommandLine, FullScreenCoversTheScreen)
{
    const QStringList orders[] = {{"--fullscreen", "blue.png"}, {"blue.png", "--fullscreen"}};
    for (const QStringList &arguments : orders) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ASSERT_NO_FATAL_FAILURE(start(arguments, QProcessEnvironment::systemEnvironment()));
        EXPECT_TRUE(bothPanesShow(blue));
        XWindowAttributes root;
        ASSERT_TRUE(XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &root));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                XWindowAttributes shown;
                const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Veltra Corvane");
                return window && XGetWindowAttributes(dpy, window, &shown) && shown.width == root.width
                    && shown.height == root.height;
            },
            10000));
        stop();
    }
}

// The files given, in their order, not their folder's: the blue file
// comes first in the folder, the red one last.
TEST_F(CommandLine, TheNextFileKeyStepsThroughTheFilesGiven)
{
    ASSERT_TRUE(solid(Qt::green).save(dir.filePath("green.png")));
    ASSERT_NO_FATAL_FAILURE(
        start({"green.png", "--", "-red.png", "blue.png"}, QProcessEnvironment::systemEnvironment()));
    EXPECT_TRUE(bothPanesShow(green));
    const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Veltra Corvane");
    ASSERT_TRUE(window);
    const QString id = QString::number(window);
    for (const auto shows : {red, blue}) {
        xdotool({"windowfocus", "--sync", id, "key", "Next"});
        EXPECT_TRUE(bothPanesShow(shows));
    }
}

// The reference comes after the picture, and shows in the mode asked for;
// a mode it does not know is refused before any window.
TEST_F(CommandLine, AReferenceAndACompareModeFromTheCommandLine)
{
    ASSERT_NO_FATAL_FAILURE(
        start({"blue.png", "--reference", "-red.png", "--compare", "reference"}, QProcessEnvironment::systemEnvironment()));
    EXPECT_TRUE(bothPanesShow(red));
    stop();
    ASSERT_NO_FATAL_FAILURE(start({"--compare", "reference", "--reference", "-red.png", "blue.png"},
                                  QProcessEnvironment::systemEnvironment()));
    EXPECT_TRUE(bothPanesShow(red));
    stop();
    ASSERT_NO_FATAL_FAILURE(start({"blue.png", "--compare", "sideways"}, QProcessEnvironment::systemEnvironment()));
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitCode(), 2);
}

TEST_F(CommandLine, AFileThatDoesNotOpenLeavesTheStartUpPictureAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start({"notes.png"}, QProcessEnvironment::systemEnvironment()));
    // The warning is awaited first. The grey quad is also there before any file is tried, so
    // checking it earlier would prove nothing about the failed open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return findWindow(dpy, DefaultRootWindow(dpy), "Corvane") != 0; }, 30000))
        << "no warning came up";
    // Below the warning, which sits over the middle of the window.
    EXPECT_TRUE(bothPanesShow(grey, 0.85));
}

// --pattern shows the pattern in both panes: sampled a fifth and four fifths
// across each pane, along the panes' middle row.
TEST_F(CommandLine, PatternsOpenByName)
{
    const auto grey = [](const Colour16 &c) { return c.r == c.g && c.g == c.b; };
    const auto level = [](const Colour16 &c) { return std::max({c.r, c.g, c.b}) / 65535.0; };
    const auto ramp = [&](const Colour16 &dark, const Colour16 &light) {
        return grey(dark) && grey(light) && level(dark) < 0.3 && level(light) > 0.7;
    };
    const struct {
        const char *argument;
        std::function<bool(const Colour16 &, const Colour16 &)> shows;
    } cases[] = {
        {"full-ramp", ramp},
        {"8-against-10", ramp},
        {"narrow-ramp:100",
         [&](const Colour16 &a, const Colour16 &b) {
             return grey(a) && grey(b) && level(a) > 0.08 && level(b) < 0.13 && level(a) < level(b);
         }},
        // The middle of the three stripes is the green one.
        {"channel-ramps",
         [&](const Colour16 &a, const Colour16 &b) {
             return a.r == 0 && a.b == 0 && b.r == 0 && b.b == 0 && level(a) < 0.3 && level(b) > 0.7;
         }},
        {"ramp:channels=b,orientation=vertical,size=256x256,start=1023,end=0",
         [&](const Colour16 &a, const Colour16 &b) {
             return a.r == 0 && a.g == 0 && b.r == 0 && b.g == 0 && std::abs(level(a) - 0.5) < 0.1 && a.b == b.b;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        ASSERT_NO_FATAL_FAILURE(start({"--pattern", c.argument}, QProcessEnvironment::systemEnvironment()));
        const bool shown = QTest::qWaitFor(
            [&] {
                const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Veltra Corvane");
                if (!window)
                    return false;
                const double down = paneMiddle(window);
                return c.shows(screenAt(window, 0.1, down), screenAt(window, 0.4, down))
                    && c.shows(screenAt(window, 0.6, down), screenAt(window, 0.9, down));
            },
            30000);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(findWindow(dpy, DefaultRootWindow(dpy), "Corvane")) << "a warning came up";
        stop();
    }
}

// A command line that cannot be followed is refused before any window
// opens, with the reason on standard error and exit code 2.
TEST_F(CommandLine, BadPatternArgumentsAreRefusedWithExitCodeTwo)
{
    const struct {
        QStringList arguments;
        const char *mentions;
    } cases[] = {
        {{"--pattern"}, "--pattern"},
        {{"--pattern", "zebra"}, "\"zebra\""},
        {{"--pattern=narrow-ramp:abc"}, "\"abc\""},
        {{"--pattern", "narrow-ramp:1010"}, "0 to 1023"},
        {{"--pattern", "ramp:bits=40"}, "bit depth"},
        {{"--pattern", "ramp:size=10x10,steps=20"}, "steps"},
        // Numbers that would overflow an int in the range checks themselves:
        // under the sanitizers any such sum stops the program.
        {{"--pattern", "ramp:end=2147483647"}, "end=2147483647 is out of range"},
        {{"--pattern", "ramp:start=2147483647,end=0"}, "start=2147483647 is out of range"},
        {{"--pattern", "narrow-ramp:2147483647"}, "0 to 1023"},
        {{"--pattern", "ramp:size=2147483647x2147483647"}, "out of range"},
        {{"--pattern", "full-ramp", "blue.png"}, "not both"},
        {{"--pattern", "full-ramp", "--pattern", "channel-ramps"}, "once"},
        {{"--no-such-option"}, "no-such-option"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess refused;
        refused.setWorkingDirectory(dir.path());
        refused.start(QCoreApplication::applicationDirPath() + "/corvane", c.arguments);
        ASSERT_TRUE(refused.waitForFinished(30000));
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(refused.exitCode(), 2);
        // The toolkit may have had its say first.
        const QString error = QString::fromLocal8Bit(refused.readAllStandardError());
        const qsizetype reason = error.indexOf("corvane: ");
        ASSERT_GE(reason, 0) << error.toStdString();
        EXPECT_TRUE(error.mid(reason).contains(c.mentions)) << error.toStdString();
        EXPECT_TRUE(refused.readAllStandardOutput().isEmpty());
    }
}

// A script's export: the files once the picture is shown, and exit 0; a
// folder that cannot take them or a file that does not open gives the
// reason and exit 2, with no box to wait on.
TEST_F(CommandLine, ExportsThePanesAndExits)
{
    const auto codesIn = [](const QString &file) {
        const QImage image(file);
        QSet<int> greens;
        // The ramp's codes, 512 to 527 of 1023, and not the pane's background.
        for (int x = 0; x < image.width(); ++x)
            if (const int green = image.pixelColor(x, image.height() / 2).rgba64().green();
                green > 30000 && green < 36000)
                greens.insert(green);
        return greens.size();
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const QString out = dir.filePath("out");
    const struct {
        const char *what;
        QStringList arguments;
        int exitCode;
        const char *says;
    } cases[] = {
        {"a pattern", {"--pattern", "narrow-ramp", "--export-panes", out}, 0, ""},
        {"files already there", {"--pattern", "narrow-ramp", "--export-panes", out}, 2, "already holds left.png"},
        {"a folder that cannot be written", {"blue.png", "--export-panes", "/proc"}, 2, "/proc"},
        {"no folder", {"blue.png", "--export-panes", dir.filePath("none")}, 2, "does not exist"},
        {"a file that does not open", {"notes.png", "--export-panes", dir.path()}, 2, "no picture to export"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess run;
        run.setProcessEnvironment(keepingGlDriver(QProcessEnvironment::systemEnvironment()));
        run.setWorkingDirectory(dir.path());
        run.start(QCoreApplication::applicationDirPath() + "/corvane", c.arguments);
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.exitCode);
        const QString error = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
    }
    EXPECT_EQ(codesIn(QDir(out).filePath("left.png")), 16);
    EXPECT_EQ(codesIn(QDir(out).filePath("right.png")), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("left").size(), 0);
    // At zoom 1 the 16 x 8 file covers 128 pixels of each pane, a pattern its
    // own size in texels.
    const auto pixelsOf = [](const QString &file, QRgb colour) {
        const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    };
    for (const QStringList &shown :
         {QStringList{"blue.png"}, QStringList{"--pattern", "ramp:start=1023,end=1023,steps=1,channels=b,size=16x8"}}) {
        SCOPED_TRACE(shown.join(' ').toStdString());
        QTemporaryDir at;
        QProcess run;
        run.setProcessEnvironment(keepingGlDriver(QProcessEnvironment::systemEnvironment()));
        run.setWorkingDirectory(dir.path());
        run.start(QCoreApplication::applicationDirPath() + "/corvane",
                  shown + QStringList{"--zoom", "1", "--export-panes", at.path()});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_EQ(pixelsOf(QDir(at.path()).filePath("right.png"), qRgb(0, 0, 255)), 16 * 8);
    }
}

TEST_F(CommandLine, HelpListsThePatternsAndTheirArguments)
{
    QProcess help;
    help.start(QCoreApplication::applicationDirPath() + "/corvane", {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    // Looks for each piece by itself, so the help's layout and order may change without failing
    // here.
    for (const char *word : {"--pattern <NAME[:ARGS]>", "full-ramp", "narrow-ramp[:START]", "channel-ramps",
                             "8-against-10", "ramp[:KEY=VALUE", "orientation=", "channels=", "size="})
        EXPECT_TRUE(text.contains(word)) << word << " in\n" << text.toStdString();
}

} // namespace
