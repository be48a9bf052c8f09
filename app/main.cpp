#include "CommandLineOptions.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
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
    QApplication application(argc, argv);
    // Ties the window to its desktop entry where the window system asks for
    // an application id (Wayland) rather than a window class.
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_APP_ID));
    zpvViewerWin window(nullptr);
    window.setStartZoom(options.zoom);
    if (options.fullScreen)
        window.setFullScreen(true);
    else
        window.show();
    if (!options.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = options.file] { window.openImage(file); });
    if (options.hasPattern)
        QTimer::singleShot(0, &window, [&window, pattern = options.pattern] { window.showPattern(pattern); });
    return QApplication::exec();
}
