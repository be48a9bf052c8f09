#include "zpvViewerWin.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

namespace {
// The file named on the command line, if any: the first argument that is
// not an option, or the first after "--". The toolkit has taken its own
// options out by now; everything else is left alone.
QString fileFromCommandLine(const QStringList &arguments)
{
    bool optionsEnded = false;
    for (const QString &argument : arguments.mid(1)) {
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == QLatin1String("--"))
            optionsEnded = true;
        else if (optionsEnded || !argument.startsWith(QLatin1Char('-')))
            return QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Ties the window to its desktop entry where the window system asks for
    // an application id (Wayland) rather than a window class.
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_APP_ID));
    zpvViewerWin window(nullptr);
    window.show();
    const QString file = fileFromCommandLine(QApplication::arguments());
    if (!file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file] { window.openImage(file); });
    return QApplication::exec();
}
