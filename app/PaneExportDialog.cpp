/*
 * Asks for a folder, then for leave to replace files already there, then writes; a cancel, a
 * refusal or a failed export returns an empty string, so only success gives the caller a message.
 */
#include "PaneExportDialog.h"

#include "PaneExport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString exportPanesByDialog(QWidget *window, zpvGLWidget *left, zpvGLWidget *right)
{
    const QString folder = QFileDialog::getExistingDirectory(window, QStringLiteral("Export Panes"));
    if (folder.isEmpty())
        return QString();
    const QStringList names = paneExportNames(left);
    QStringList there;
    for (const QString &name : names)
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            there << name;
    // No is the default button, and anything but Yes, closing the box included, gives up before a
    // file is written.
    if (!there.isEmpty()
        && QMessageBox::question(window, QStringLiteral("Export Panes"),
                                 QStringLiteral("%1 already holds %2. Replace?").arg(folder, there.join(" and ")),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return QString();
    const QString error = exportPanes(left, right, folder, true);
    if (!error.isEmpty()) {
        // Built by hand to force plain text: the static warning() lets Qt guess, and an error
        // holding "<" could be drawn as markup.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), error, QMessageBox::Ok, window);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return QString();
    }
    // Two names "a" and "b" in /out read "/out/a, b".
    return QStringLiteral("Panes exported: %1").arg(QDir(folder).filePath(names.join(QStringLiteral(", "))));
}
