#include "CommandLineOptions.h"
#include "zpvViewerWin.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Ties the window to its desktop entry where the window system asks for
    // an application id (Wayland) rather than a window class.
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_APP_ID));
    // The toolkit has taken its own options out by now.
    const CommandLineOptions options = parseCommandLine(QApplication::arguments());
    if (options.outcome == CommandLineOptions::ShowHelp) {
        std::fputs(options.message.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.outcome == CommandLineOptions::Refuse) {
        std::fprintf(stderr, "corvane: %s\n", options.message.toLocal8Bit().constData());
        return kCommandLineRefused;
    }
    zpvViewerWin window(nullptr);
    window.show();
    if (!options.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = options.file] { window.openImage(file); });
    if (options.hasPattern)
        QTimer::singleShot(0, &window, [&window, pattern = options.pattern] { window.showPattern(pattern); });
    return QApplication::exec();
}
