// A file's bytes as the decoder reads them: mapped whole, and let go of
// page by page behind a decoder without changing what it decodes.
#include "LoaderTest.h"
#include "WholeFile.h"

#include <QFile>
#include <QImage>

#include <IL/il.h>

#include <sys/stat.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

TEST_F(LoaderTest, WholeFileTakesRegularFilesOnly)
{
    const QByteArray text = "some bytes\n";
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char *what;
        QString path;
        bool opens;
        QByteArray bytes;
    } cases[] = {
        {"regular file", fileWith("text.txt", text), true, text},
        {"empty file", fileWith("empty.txt", {}), true, {}},
        {"missing file", dir.filePath("missing.txt"), false, {}},
        {"directory", dir.path(), false, {}},
        {"pipe without a writer", pipe, false, {}},
    };
    for (const auto &c : cases) {
        WholeFile file;
        EXPECT_EQ(file.open(QFile::encodeName(c.path)), c.opens) << c.what;
        EXPECT_EQ(file.bytes(), c.bytes) << c.what;
    }
}

TEST_F(LoaderTest, BytesLetGoOfStillReadTheSame)
{
    QByteArray content(3 * 4096 + 100, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 4096);
    WholeFile file;
    ASSERT_TRUE(file.open(QFile::encodeName(fileWith("pages.bin", content))));
    file.forgetBefore(2 * 4096 + 10);
    EXPECT_EQ(file.bytes(), content);
    file.forgetBefore(std::size_t(content.size()) * 2);
    EXPECT_EQ(file.bytes(), content);
}

// Decoding while the bytes already read go decodes the same picture, and
// the decoder really did report its way through the file.
TEST_F(LoaderTest, LettingGoOfReadBytesWhileDecodingChangesNothing)
{
    // Noise does not compress: the file is several times the report step.
    QImage noise(1400, 1400, QImage::Format_RGBA64);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto *row = reinterpret_cast<quint16 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width() * 4; ++x)
            row[x] = static_cast<quint16>(random());
    }
    const QString path = dir.filePath("noise.png");
    ASSERT_TRUE(noise.save(path, "PNG", 0));
    const QByteArray name = QFile::encodeName(path);

    WholeFile plain;
    ASSERT_TRUE(plain.open(name));
    ASSERT_GT(plain.bytes().size(), 12 << 20);
    ASSERT_TRUE(decodeWithEveryDecoder(name, plain.bytes()));
    const PixelUpload first = currentImageUpload();
    const QByteArray expected = uploadBytes(first, 8);

    WholeFile forgetting;
    ASSERT_TRUE(forgetting.open(name));
    std::vector<std::size_t> reports;
    ASSERT_TRUE(decodeWithEveryDecoder(name, forgetting.bytes(), [&](std::size_t offset) {
        reports.push_back(offset);
        forgetting.forgetBefore(offset);
    }));
    const PixelUpload second = currentImageUpload();
    EXPECT_EQ(second.width, 1400);
    EXPECT_EQ(second.type, unsigned(IL_UNSIGNED_SHORT));
    EXPECT_EQ(uploadBytes(second, 8), expected);
    ASSERT_GE(reports.size(), 2u);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i], reports[i - 1]);
    EXPECT_LT(reports.back(), std::size_t(forgetting.bytes().size()));
}

} // namespace
