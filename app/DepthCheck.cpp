#include "DepthCheck.h"

#include "AfterFirstFrame.h"
#include "DepthVerdict.h"
#include "GlWindowSystem.h"
#include "LevelCount.h"
#include "TestPattern.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char *const kNoDisplay = "verdict: there is no display to check\n";

// The toolkit ends the program when it finds no display; the check ends it
// first, with its own code.
void endWithoutDisplay(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stdout);
        std::fflush(stdout);
        std::_Exit(2);
    }
}

// Room for the ramp at zoom 1 and a margin, whatever the screen's scale.
QSize paneSize(const TestPattern &pattern, qreal scale)
{
    const qreal margin = 16;
    return QSize(int((pattern.ramp.width + margin) / scale + 1), int((pattern.ramp.height + margin) / scale + 1));
}

// Until both panes have been put on the screen, so that what is read back is
// what the desktop shows; bounded in case the window system never shows them.
bool waitUntilShown(zpvGLWidget *left, zpvGLWidget *right, QWidget *host)
{
    bool shown = false;
    QEventLoop loop;
    afterFirstFrame(left, right, host, [&shown, &loop] {
        shown = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return shown;
}

// The fewest distinct codes any colour channel holds.
int codesHeld(const PaneCodes &read)
{
    const PaneLevels levels = countLevels(read);
    if (levels.pixels == 0)
        return 0;
    int fewest = levels.channels[0].distinct;
    for (const ChannelLevels &channel : levels.channels)
        fewest = std::min(fewest, channel.distinct);
    return fewest;
}

// What the pane's framebuffer holds of the ramp and, where the window system
// lets it be read, what the display server holds of it: the desktop shows
// the fewer.
DepthCheckPane readPane(zpvGLWidget *pane, const zpvViewer &viewer)
{
    DepthCheckPane read;
    const SurfaceFacts facts = pane->facts();
    if (!facts.hasContext || !pane->hasRenderer())
        return read;
    read.windowSystem = windowSystemName(facts.windowSystem);
    read.redBits = facts.obtained.redBits;
    read.greenBits = facts.obtained.greenBits;
    read.blueBits = facts.obtained.blueBits;
    read.alphaBits = facts.obtained.alphaBits;
    const PaneCodes drawn = pane->readPicture();
    read.codesShown = codesHeld(drawn);
    const QSize size = pane->deviceSize();
    const PixelRect ramp = picturePixels(viewer.placedIn(size.width(), pane->viewMode()), size.width(), size.height());
    PaneCodes shown;
    if (glws::windowSystem().readShownCodes(pane->drawable(), ramp.x, ramp.y, ramp.width, ramp.height, drawn.bits,
                                            shown))
        read.codesShown = std::min(read.codesShown, codesHeld(shown));
    return read;
}

} // namespace

int runDepthCheck(int &argc, char **argv)
{
    const QtMessageHandler usual = qInstallMessageHandler(endWithoutDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(usual);

    const TestPattern pattern = narrowRamp();
    const PatternPixels pixels = renderPattern(pattern);
    QWidget host;
    host.setWindowTitle(QStringLiteral("Veltra Corvane: depth check"));
    auto *left = new zpvGLWidget(&host);
    auto *right = new zpvGLWidget(&host);
    // Deleted before the panes, as the main window does.
    auto viewer = std::make_unique<zpvViewer>();
    const QSize size = paneSize(pattern, host.devicePixelRatioF());
    left->setGeometry(0, 0, size.width(), size.height());
    right->setGeometry(size.width() + 8, 0, size.width(), size.height());
    host.resize(2 * size.width() + 8, size.height());
    // The main window's order: the left pane falls back to 8 bits, the right
    // one shares the left one's objects.
    if (!left->initialize(viewer.get(), true))
        left->initialize(viewer.get(), false);
    right->initialize(viewer.get(), false, left->renderingContext);
    left->shareLists(right->renderingContext);
    host.show();
    if (!waitUntilShown(left, right, &host)) {
        std::fputs("verdict: the panes never came on the screen\n", stdout);
        return 1;
    }
    if (!right->makeCurrent()
        || !viewer->setImage(pixels.width, pixels.height, pixels.rgba.get(), GL_RGBA, GL_HALF_FLOAT)) {
        std::fputs("verdict: the narrow ramp could not be drawn\n", stdout);
        return 1;
    }
    viewer->setZoom(1.0f);
    const DepthVerdict verdict = depthVerdict(readPane(left, *viewer), readPane(right, *viewer));
    std::fputs(verdict.text.c_str(), stdout);
    viewer.reset();
    return verdict.exitCode;
}
