/*
 * Compares the live image names before and after each test, and supplies test files and byte
 * copies of decoded pixels.
 */
#include "LoaderTest.h"

#include "ImageFiles.h"

void LoaderTest::SetUp()
{
    initImageLibrary();
    ASSERT_TRUE(dir.isValid());
    namesBefore = liveImageNames();
}

void LoaderTest::TearDown()
{
    EXPECT_EQ(boundImageName(), 0u);
    EXPECT_EQ(liveImageNames(), namesBefore);
}

QString LoaderTest::fileWith(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // ASSERT_TRUE would not compile in a function that returns a value.
    EXPECT_TRUE(writeFile(path, bytes)) << path.toStdString();
    return path;
}

QByteArray uploadBytes(const PixelUpload &upload, int bytesPerPixel)
{
    // Deep copy, so the bytes outlast the upload's pixels; rows must be unpadded.
    return QByteArray(static_cast<const char *>(upload.pixels),
                      upload.width * upload.height * bytesPerPixel);
}
