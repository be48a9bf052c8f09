#include "DecodeFixture.h"

#include "ImageInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <IL/il.h>

QString binary(const char *name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

void IsolatedDecode::SetUp()
{
    initImageLibrary();
    ASSERT_TRUE(dir.isValid());
    // Something in image 0 to be kept: a 3 x 2 red picture.
    QImage red(3, 2, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    PixelUpload upload;
    ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("red.png"), upload),
              DecodeOutcome::Loaded);
}

void IsolatedDecode::expectImage0StillRed()
{
    ilBindImage(0);
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 3);
    EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), 2);
    EXPECT_EQ(currentImageInfoText(), "Format: RGB\nType: UBYTE");
    const auto *pixels = ilGetData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
}

QString IsolatedDecode::writeFile(const char *name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}
