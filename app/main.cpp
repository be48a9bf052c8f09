#include "CommandLineOptions.h"
#include "CompareReport.h"
#include "DecoderLocation.h"
#include "DepthCheck.h"
#include "FrameTimes.h"
#include "GlWindowSystem.h"
#include "IsolatedDecode.h"
#include "PaneExportCommand.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

int main(int argc, char *argv[])
{
    // The libraries are loaded and relocated by now.
    noteStartupStage("main");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Before the toolkit, which aborts without a display.
    const CommandLineOptions options = parseCommandLine(arguments);
    if (!options.run) {
        std::fputs(options.output.toLocal8Bit().constData(), stdout);
        std::fputs(options.error.toLocal8Bit().constData(), stderr);
        return options.exitCode;
    }
    if (options.compareReport) {
        // Only to find the decoder beside the program: no display is opened.
        QCoreApplication report(argc, argv);
        return runCompareReport(options.files[0], options.files[1], options.threshold);
    }
    if (options.checkDepth)
        return runDepthCheck(argc, argv);
    if (const QString problem = paneExportFolderProblem(options.exportPanes);
        !options.exportPanes.isEmpty() && !problem.isEmpty()) {
        std::fprintf(stderr, "corvane: %s\n", problem.toLocal8Bit().constData());
        return 2;
    }
    // The file's decode starts before the toolkit, the window and GL are set
    // up, and runs beside them on another core.
    const QString decoderPath = decoderProgramPath();
    std::unique_ptr<RunningDecode> started;
    if (!options.files.isEmpty()) {
        WarmDecoder ahead(decoderPath);
        DecodeOutcome failure = DecodeOutcome::Unavailable;
        started = ahead.start(options.files.first(), failure);
        noteStartupStage("decoding");
    }
    // Run by the toolkit's constructor as soon as its display connection is
    // open: the window system starts readying its driver there, beside the
    // rest of the toolkit's own start.
    qAddPreRoutine([] {
        if (qGuiApp)
            glws::windowSystem();
    });
    QApplication application(argc, argv);
    noteStartupStage("toolkit");
    // Ties the window to its desktop entry where the window system asks for
    // an application id (Wayland) rather than a window class.
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_APP_ID));
    // A script's export waits for nobody: no box stops it.
    zpvViewerWin window(decoderPath, nullptr, options.exportPanes.isEmpty());
    noteStartupStage("window");
    window.setStartZoom(options.zoom);
    if (options.fullScreen)
        window.setFullScreen(true);
    else
        window.show();
    noteStartupStage("shown");
    // One that could not be started is tried again the usual way, which
    // says why it fails.
    if (started)
        window.openGivenImages(options.files, std::move(started));
    else if (!options.files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files = options.files] { window.openGivenImages(files, {}); });
    // After the picture, which its open has begun by then.
    if (!options.reference.isEmpty())
        QTimer::singleShot(0, &window, [&window, &options] {
            window.openReferenceNext(options.reference, options.compare);
        });
    if (options.hasPattern)
        QTimer::singleShot(0, &window, [&window, pattern = options.pattern] { window.showPattern(pattern); });
    if (!options.exportPanes.isEmpty())
        exportPanesWhenShown(window, options.exportPanes);
    return QApplication::exec();
}
