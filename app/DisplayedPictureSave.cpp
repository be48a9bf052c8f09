/*
 * Renders the viewer's picture off screen through the pane's context, copies it into a 16-bit
 * image and writes that as PNG. The two functions return opposite things: the first the error, the
 * second the success message, having shown any error in a box itself.
 */
#include "DisplayedPictureSave.h"

#include "DisplayedPicture.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QSaveFile>

QString saveDisplayedPicture(zpvGLWidget *pane, zpvViewer *viewer, const QString &fileName)
{
    if (!viewer->hasImage())
        return QStringLiteral("There is no picture to save.");
    DisplayedPicture shown;
    if (!pane->makeCurrent() || !renderDisplayedPicture(*viewer, shown))
        return QStringLiteral("The picture could not be drawn off screen: the graphics driver offers no "
                              "16-bit buffer for it.");
    QImage image(shown.width, shown.height, QImage::Format_RGBX64);
    for (int y = 0; y < shown.height; ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        // Rows are packed, three values a pixel: at width 4, row 2 starts at value 24. The size_t
        // factors keep a large picture's product from overflowing int.
        const std::uint16_t *rgb = shown.rgb.data() + std::size_t(y) * std::size_t(shown.width) * 3;
        for (int x = 0; x < shown.width; ++x)
            row[x] = QRgba64::fromRgba64(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], 65535);
    }
    // QSaveFile replaces the target only in commit(), so a failed encode leaves an existing file
    // as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
    return QString();
}

QString saveDisplayedPictureByDialog(QWidget *window, zpvGLWidget *pane, zpvViewer *viewer)
{
    const QString fileName = QFileDialog::getSaveFileName(window, QStringLiteral("Save Displayed Picture"),
                                                          QString(), QStringLiteral("PNG (*.png)"));
    if (fileName.isEmpty())
        return QString();
    const QString error = saveDisplayedPicture(pane, viewer, fileName);
    if (!error.isEmpty()) {
        // A file name in the message could look like markup; plain text shows it literally.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), error, QMessageBox::Ok, window);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return QString();
    }
    return QStringLiteral("Displayed picture saved: %1").arg(fileName);
}
