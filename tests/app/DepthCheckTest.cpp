// corvane --check-depth as a script runs it: the real program in a process of
// its own, its standard output and exit code, on servers that offer 10-bit
// configs and on ones that do not.
#include "KeptGlDriver.h"
#include "TestDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct CheckRun {
    int exitCode = -1;
    QString output;
    QString error;
};

CheckRun runCheck(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess check;
    check.setProcessEnvironment(keepingGlDriver(environment));
    check.start(QCoreApplication::applicationDirPath() + "/corvane", arguments);
    CheckRun run;
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = check.exitCode();
    run.output = QString::fromLocal8Bit(check.readAllStandardOutput());
    run.error = QString::fromLocal8Bit(check.readAllStandardError());
    return run;
}

// Whether the server itself can show 10 bits a channel: the check's verdict
// must follow the server, not what the test was told to expect.
bool serverOffersTenBits()
{
    if (testOnWayland())
        return testDisplayDepth() == 30;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    XVisualInfo info;
    const bool offered = XMatchVisualInfo(dpy, DefaultScreen(dpy), 30, TrueColor, &info) != 0;
    XCloseDisplay(dpy);
    return offered;
}

TEST(DepthCheck, SaysWhetherTheLeftPaneShowsTenBits)
{
    const CheckRun run = runCheck({"--check-depth"}, QProcessEnvironment::systemEnvironment());
    const QString system = testOnWayland() ? "Wayland EGL" : "X11 GLX";
    if (serverOffersTenBits()) {
        EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
        EXPECT_EQ(run.output.toStdString(), QString("left %1 10 10 10 2 bits: narrow ramp 16 of 16 codes\n"
                                                    "right %1 8 8 8 8 bits: narrow ramp 4 of 16 codes\n"
                                                    "verdict: the left pane shows 10 bits\n")
                                                .arg(system)
                                                .toStdString());
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.error.toStdString();
        const QStringList lines = run.output.split('\n');
        ASSERT_EQ(lines.size(), 4) << run.output.toStdString();
        // The fallback is an 8-bit pane like the right one, and shows as few codes.
        EXPECT_TRUE(lines[0].startsWith(QString("left %1 8 8 8 ").arg(system))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" bits: narrow ramp 4 of 16 codes")) << lines[0].toStdString();
        EXPECT_EQ(lines[1].toStdString(),
                  QString("right %1 8 8 8 8 bits: narrow ramp 4 of 16 codes").arg(system).toStdString());
        EXPECT_EQ(lines[2].toStdString(), "verdict: the left pane shows 8 bits: no 10-bit config");
        EXPECT_TRUE(lines[3].isEmpty());
    }
}

// Over SSH or in a script there may be no display at all, or one named that
// does not answer; neither may end in the toolkit's abort.
TEST(DepthCheck, ExitsTwoWithoutADisplay)
{
    QProcessEnvironment none = QProcessEnvironment::systemEnvironment();
    none.remove("DISPLAY");
    none.remove("WAYLAND_DISPLAY");
    none.remove("QT_QPA_PLATFORM");
    QProcessEnvironment gone = none;
    gone.insert("DISPLAY", ":4095");
    for (const QProcessEnvironment &environment : {none, gone}) {
        SCOPED_TRACE(environment.value("DISPLAY", "no DISPLAY").toStdString());
        const CheckRun run = runCheck({"--check-depth"}, environment);
        EXPECT_EQ(run.exitCode, 2) << run.error.toStdString();
        EXPECT_EQ(run.output.toStdString(), "verdict: there is no display to check\n");
    }
}

TEST(DepthCheck, TakesNoOtherOptions)
{
    for (const QStringList &arguments :
         {QStringList{"--check-depth", "picture.png"}, QStringList{"--check-depth", "--pattern", "full-ramp"},
          QStringList{"--zoom", "1", "--check-depth"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CheckRun run = runCheck(arguments, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.error.contains("--check-depth shows its own ramp")) << run.error.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
}

} // namespace
