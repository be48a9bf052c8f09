/*
 * Runs the pane export for the command line and ends the program with its result. The folder can
 * be checked on its own beforehand. The export itself waits for the panes' first frame, then for
 * an open still under way, and only then writes the files, closes the window and leaves the event
 * loop.
 */
#include "PaneExportCommand.h"

#include "AfterFirstFrame.h"
#include "PaneExport.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

void exportAndExit(zpvViewerWin &window, zpvGLWidget *left, zpvGLWidget *right, const QString &folder)
{
    // A command line cannot be asked: it never replaces a file. A file that
    // did not open leaves no picture, and the grey quad is no evidence.
    const QString error = window.viewer()->hasImage()
                            ? exportPanes(left, right, folder, false)
                            : QStringLiteral("There is no picture to export: nothing was written.");
    if (!error.isEmpty())
        std::fprintf(stderr, "corvane: %s\n", error.toLocal8Bit().constData());
    window.close();
    // Scripts can tell the result by the exit code: 0 for both files written, 2 for anything else,
    // with the reason on stderr.
    QCoreApplication::exit(error.isEmpty() ? 0 : 2);
}

} // namespace

// Gives the first problem found, or an empty string for a folder that can be used.
QString paneExportFolderProblem(const QString &folder)
{
    const QFileInfo place(folder);
    if (!place.exists())
        return QStringLiteral("--export-panes: %1 does not exist.").arg(folder);
    if (!place.isDir())
        return QStringLiteral("--export-panes: %1 is not a folder.").arg(folder);
    if (!place.isWritable())
        return QStringLiteral("--export-panes: %1 cannot be written.").arg(folder);
    return QString();
}

void exportPanesWhenShown(zpvViewerWin &window, const QString &folder)
{
    // The panes are looked up by object name, so these strings must match the names the window
    // gives them.
    auto *left = window.findChild<zpvGLWidget *>(QStringLiteral("Image10BWidget"));
    auto *right = window.findChild<zpvGLWidget *>(QStringLiteral("Image8BWidget"));
    afterFirstFrame(left, right, &window, [&window, left, right, folder] {
        if (!window.isOpening()) {
            exportAndExit(window, left, right, folder);
            return;
        }
        // The opener reports the end of an open before it puts the picture up. The zero timer lets
        // that finish first; exporting straight from the listener would miss the new picture.
        window.addOpeningListener([&window, left, right, folder](bool bOpening) {
            if (!bOpening)
                QTimer::singleShot(0, &window, [&window, left, right, folder] {
                    exportAndExit(window, left, right, folder);
                });
        });
    });
}
