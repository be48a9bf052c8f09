/*
 * Runs a separate decoder program on files in a temporary directory and checks what comes back.
 * Setup must load the red picture first, since the later check reads its size, formats and halves;
 * the hostile runs write their orders into a file that the test decoder is given as its image.
 */
#include "DecodeFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <IL/il.h>

QString binary(const char *name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

std::vector<Half> halvesOf(const DecodedImage &image)
{
    const PixelUpload &upload = image.upload();
    const auto *first = static_cast<const Half *>(upload.pixels);
    // Four halves a pixel, copied out so that they outlive the image: 3 x 2 gives 24.
    return std::vector<Half>(first, first + std::size_t(upload.width) * upload.height * 4);
}

void IsolatedDecode::SetUp()
{
    initImageLibrary();
    ASSERT_TRUE(dir.isValid());
    // Something in the caller's image to be kept: a 3 x 2 red picture.
    QImage red(3, 2, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("red.png"), kept),
              DecodeOutcome::Loaded);
}

void IsolatedDecode::expectStillRed()
{
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.upload().width, 3);
    EXPECT_EQ(kept.upload().height, 2);
    EXPECT_EQ(kept.shownFormat(), unsigned(IL_RGB));
    EXPECT_EQ(kept.shownType(), unsigned(IL_UNSIGNED_BYTE));
    const std::vector<Half> halves = halvesOf(kept);
    EXPECT_EQ(halves[0], kHalfOne);
    EXPECT_EQ(halves[1], kHalfZero);
    // The last pixel's alpha: (2 * 3 - 1) * 4 + 3 = 23.
    EXPECT_EQ(halves[23], kHalfOne);
}

QString IsolatedDecode::writeFile(const char *name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    // Not ASSERT_TRUE, which needs a function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Leaving closes the file, which flushes the content before a decoder opens it.
    return file.fileName();
}

DecodeOutcome IsolatedDecode::tryHostile(const char *confinement, const char *act, const QByteArray &argument,
                                         const ShowableCheck &canShow)
{
    const QByteArray line = QByteArray(confinement) + " " + act + " " + argument + "\n";
    DecodedImage decoded;
    const DecodeOutcome outcome =
        loadImageFileIsolated(binary("hostile_decoder"), writeFile("act.png", line), decoded, {}, canShow);
    // Pixels must be present exactly when the outcome is Loaded.
    EXPECT_EQ(!decoded.empty(), outcome == DecodeOutcome::Loaded) << act;
    return outcome;
}
