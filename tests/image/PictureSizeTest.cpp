// The size read from a file's header before it is decoded, which the viewer
// makes texture storage for: it must be the size the decoders deliver, and
// nothing at all where the header does not say. Files are written here by
// Qt's own writers, then cut or altered; each is read from a buffer exactly
// its size, so that a sanitizer build catches a read past it.
#include "ByteSpan.h"
#include "PictureSize.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray written(int width, int height, const char *format, bool progressive = false)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

bool sizeOf(const QByteArray &file, int &width, int &height)
{
    const std::vector<unsigned char> exact(file.begin(), file.end());
    return pictureSizeFromHeader(ByteSpan(exact.data(), exact.size()), width, height);
}

struct Sized {
    const char *what;
    QByteArray file;
    int width;
    int height;
};

TEST(PictureSize, ReadFromTheHeadersOfPngAndJpeg)
{
    const Sized cases[] = {
        {"PNG", written(3, 5, "png"), 3, 5},
        {"PNG, one pixel", written(1, 1, "png"), 1, 1},
        {"JPEG", written(17, 9, "jpeg"), 17, 9},
        {"JPEG, progressive", written(257, 2, "jpeg", true), 257, 2},
        {"JPEG, fill bytes before its markers", written(8, 6, "jpeg").insert(2, "\xFF\xFF", 2), 8, 6},
    };
    for (const Sized &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.isEmpty());
        int width = -1;
        int height = -1;
        ASSERT_TRUE(sizeOf(c.file, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The header does not say, or the file is of another kind: no size, and
// the outputs untouched.
TEST(PictureSize, NothingWhereTheHeaderDoesNotSay)
{
    const QByteArray png = written(3, 5, "png");
    const QByteArray jpeg = written(17, 9, "jpeg");
    const int frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    QByteArray zeroWide = png;
    zeroWide.replace(16, 4, QByteArray(4, '\0'));
    QByteArray noPngHeader = png;
    noPngHeader.replace(12, 4, "IDAT");
    QByteArray heightLater = jpeg;  // a height of 0 is given by a later marker
    heightLater.replace(frame + 5, 2, QByteArray(2, '\0'));
    QByteArray badLength = jpeg;  // a segment claiming less than its own length field
    badLength.replace(4, 2, QByteArray("\x00\x01", 2));
    const Sized cases[] = {
        {"empty", QByteArray(), 0, 0},
        {"PNG cut inside its header", png.left(23), 0, 0},
        {"PNG of width 0", zeroWide, 0, 0},
        {"PNG whose first chunk is not its header", noPngHeader, 0, 0},
        {"JPEG cut before its frame", jpeg.left(frame + 4), 0, 0},
        {"JPEG whose height comes later", heightLater, 0, 0},
        {"JPEG with a segment shorter than its length", badLength, 0, 0},
        {"JPEG of markers only", QByteArray("\xFF\xD8\xFF\xD9", 4), 0, 0},
        {"BMP", written(3, 5, "bmp"), 0, 0},
    };
    for (const Sized &c : cases) {
        SCOPED_TRACE(c.what);
        int width = -1;
        int height = -1;
        EXPECT_FALSE(sizeOf(c.file, width, height));
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

} // namespace
