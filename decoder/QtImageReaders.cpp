/*
 * Decodes TIFF and GIF bytes through Qt into DevIL's image 0. The first format whose reader
 * accepts the bytes settles the result, and its picture is converted to RGBA before DevIL copies
 * it.
 */
#include "QtImageReaders.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <IL/il.h>

namespace {

constexpr const char *kQtFormats[] = {"tiff", "gif"};

// Floats stay floats, 16-bit samples stay 16-bit, the rest arrives as bytes;
// always RGBA, whose rows Qt keeps without padding.
bool moveIntoImage0(const QImage &decoded)
{
    QImage::Format format = QImage::Format_RGBA8888;
    ILenum type = IL_UNSIGNED_BYTE;
    if (decoded.pixelFormat().typeInterpretation() == QPixelFormat::FloatingPoint) {
        format = QImage::Format_RGBA32FPx4;
        type = IL_FLOAT;
    } else if (decoded.depth() >= 64 || decoded.format() == QImage::Format_Grayscale16) {
        // Grayscale16 is only 16 bits deep, so the depth test misses it; as bytes it would lose
        // its low 8 bits.
        format = QImage::Format_RGBA64;
        type = IL_UNSIGNED_SHORT;
    }
    const QImage image = decoded.convertToFormat(format);
    // ilTexImage takes rows without gaps: 10 RGBA64 pixels must span 10 * 64 / 8 = 80 bytes.
    if (image.isNull() || image.bytesPerLine() != qsizetype(image.width()) * image.depth() / 8)
        return false;
    ilBindImage(0);
    return ilTexImage(static_cast<ILuint>(image.width()), static_cast<ILuint>(image.height()), 1, 4, IL_RGBA, type,
                      const_cast<uchar *>(image.constBits()));
}

} // namespace

void loadQtImagePlugins()
{
    for (const char *format : kQtFormats) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        // Nothing can be read from an empty buffer; looking for a handler is what loads the
        // plugin.
        QImageReader(&empty, format).canRead();
    }
}

ReadResult readWithQtIntoImage0(const ByteSpan &file)
{
    // Shares the file's memory without copying, so the span must outlive the reading.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(file.at(0)), qsizetype(file.size()));
    for (const char *format : kQtFormats) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        if (!reader.canRead())
            continue;
        // The decoder's own memory limit guards against huge pictures.
        QImageReader::setAllocationLimit(0);
        reader.setAutoTransform(true);
        QImage image;
        return reader.read(&image) && moveIntoImage0(image) ? ReadResult::Decoded : ReadResult::Damaged;
    }
    return ReadResult::NotMine;
}
