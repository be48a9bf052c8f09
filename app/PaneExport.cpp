/*
 * Reads both panes back, encodes each as PNG in memory and then writes the pair into a folder.
 * Everything that can fail early is tried first: the folder, existing names, the read back and the
 * encoding all come before a file is opened. Errors travel up as text for the user, and an empty
 * string means success.
 */
#include "PaneExport.h"

#include "PngSignificantBits.h"
#include "zpvGLWidget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <string>

namespace {

// The pane's codes as PNG bytes, or nothing when the pane gave none.
QByteArray paneFile(const PaneCodes &read)
{
    if (read.bits <= 0 || read.width <= 0 || read.height <= 0)
        return QByteArray();
    // The format follows the pane's depth: up to 8 bits a code fits a byte as it is, above that
    // each channel takes 16 bits.
    const bool wide = read.bits > 8;
    QImage image(read.width, read.height, wide ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    for (int y = 0; y < read.height; ++y) {
        // The codes lie row after row without padding. The index is computed in std::size_t so
        // that large panes cannot overflow an int.
        const PaneCode *codes = read.codes.data() + std::size_t(y) * std::size_t(read.width);
        if (wide) {
            auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
            for (int x = 0; x < read.width; ++x)
                row[x] = QRgba64::fromRgba64(widenedCode(codes[x].r, read.bits), widenedCode(codes[x].g, read.bits),
                                             widenedCode(codes[x].b, read.bits), 65535);
        } else {
            // Asked for anew each row, because QImage pads rows to a multiple of four bytes: 5
            // pixels take 15 bytes, but the next row starts at 16.
            uchar *row = image.scanLine(y);
            for (int x = 0; x < read.width; ++x) {
                row[3 * x] = uchar(codes[x].r);
                row[3 * x + 1] = uchar(codes[x].g);
                row[3 * x + 2] = uchar(codes[x].b);
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    if (!wide)
        return bytes;
    std::string png = bytes.toStdString();
    // A 16-bit file that cannot be marked is given up as a whole, since a reader could not tell
    // its real depth.
    if (!markSignificantBits(png, read.bits))
        return QByteArray();
    return QByteArray::fromStdString(png);
}

} // namespace

QStringList paneExportNames(const zpvGLWidget *left)
{
    // Only the left name depends on the depth, so the same folder can hold a left file of each
    // kind. The order, left then right, is the one the export indexes by.
    return {left->bitsPerChannel() > 8 ? QStringLiteral("left.png") : QStringLiteral("left-8-bit.png"),
            QStringLiteral("right.png")};
}

QString exportPanes(zpvGLWidget *left, zpvGLWidget *right, const QString &folder, bool overwrite)
{
    const QFileInfo place(folder);
    if (!place.isDir())
        return QStringLiteral("%1 is not a folder.").arg(folder);
    const QStringList names = paneExportNames(left);
    const QDir dir(folder);
    // Either name being taken stops the export before the panes are read.
    if (!overwrite)
        for (const QString &name : names)
            if (QFileInfo::exists(dir.filePath(name)))
                return QStringLiteral("%1 already holds %2: nothing was written.").arg(folder, name);
    // Both read back before either is written, as close to one moment as the
    // two panes allow.
    const QByteArray files[] = {paneFile(left->readPane()), paneFile(right->readPane())};
    const char *const sides[] = {"left", "right"};
    // An empty array stands for a failed read back or a failed encoding alike.
    for (int i = 0; i < 2; ++i)
        if (files[i].isEmpty())
            return QStringLiteral("The %1 pane could not be read back: nothing was written.").arg(sides[i]);
    // Written in full or not at all, so a failure leaves nothing half made.
    QSaveFile outputs[2];
    // Both files are written out before either is committed. QSaveFile keeps the data in a
    // temporary file until then, so an early return here discards both and leaves the target names
    // untouched. A short write counts as a failure too.
    for (int i = 0; i < 2; ++i) {
        outputs[i].setFileName(dir.filePath(names[i]));
        if (!outputs[i].open(QIODevice::WriteOnly) || outputs[i].write(files[i]) != files[i].size())
            return QStringLiteral("Cannot write %1: %2").arg(dir.filePath(names[i]), outputs[i].errorString());
    }
    if (!outputs[0].commit())
        return QStringLiteral("Cannot write %1: %2").arg(dir.filePath(names[0]), outputs[0].errorString());
    if (!outputs[1].commit()) {
        QFile::remove(dir.filePath(names[0]));
        return QStringLiteral("Cannot write %1: %2").arg(dir.filePath(names[1]), outputs[1].errorString());
    }
    return QString();
}
