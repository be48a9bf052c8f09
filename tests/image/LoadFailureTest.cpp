#include "ImageFiles.h"
#include "LoaderTest.h"

#include <QDir>
#include <QFile>

#include <IL/il.h>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A load that fails leaves the caller's upload untouched and image 0 bound
// (the fixture's TearDown checks that no image was left behind).
class FailedLoadTest : public LoaderTest
{
protected:
    void expectLoadFails(const QString &fileName)
    {
        PixelUpload upload;
        upload.width = -7;
        upload.format = 0xdead;
        EXPECT_FALSE(loadImageFile(fileName, upload));
        EXPECT_EQ(upload.width, -7);
        EXPECT_EQ(upload.format, 0xdeadu);
        EXPECT_EQ(upload.pixels, nullptr);
        EXPECT_EQ(boundImageName(), 0u);
    }
};

struct BadInput {
    const char *label;
    // Makes the input in the test directory and returns the name to load.
    std::function<QString(const QTemporaryDir &)> make;
};

void PrintTo(const BadInput &row, std::ostream *out)
{
    *out << row.label;
}

QString written(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    return writeFile(path, bytes) ? path : QString();
}

class BadInputTest : public FailedLoadTest, public ::testing::WithParamInterface<BadInput>
{
protected:
    void SetUp() override
    {
        FailedLoadTest::SetUp();
        PixelUpload good;
        ASSERT_TRUE(loadImageFile(fileWith("good.png", png24(asymmetricPicture())), good));
        before = currentImage();
    }

    CurrentImage before;
};

// None of these gets as far as decoding, so image 0 still holds the last
// good picture.
TEST_P(BadInputTest, FailsAndLeavesImage0AsItWas)
{
    const QString fileName = GetParam().make(dir);
    expectLoadFails(fileName);
    EXPECT_EQ(currentImage(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, BadInputTest,
    ::testing::Values(
        BadInput{"empty_name", [](const QTemporaryDir &) { return QString(); }},
        BadInput{"missing_file",
                 [](const QTemporaryDir &d) { return d.filePath("missing.png"); }},
        BadInput{"directory", [](const QTemporaryDir &d) { return d.path(); }},
        BadInput{"directory_named_png",
                 [](const QTemporaryDir &d) {
                     QDir(d.path()).mkdir("folder.png");
                     return d.filePath("folder.png");
                 }},
        BadInput{"text_named_png",
                 [](const QTemporaryDir &d) {
                     return written(d, "notes.png", "These are notes, not a picture.\n");
                 }},
        BadInput{"empty_png",
                 [](const QTemporaryDir &d) { return written(d, "empty.png", {}); }},
        BadInput{"empty_without_extension",
                 [](const QTemporaryDir &d) { return written(d, "empty", {}); }},
        // With no writer, opening it for reading would wait for ever.
        BadInput{"named_pipe",
                 [](const QTemporaryDir &d) {
                     const QString path = d.filePath("pipe.png");
                     return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
                 }},
        // The part before the NUL names a good file; the whole name names none.
        BadInput{"name_with_nul",
                 [](const QTemporaryDir &d) {
                     return d.filePath("good.png") + QChar(0) + QStringLiteral(".txt");
                 }}),
    [](const ::testing::TestParamInfo<BadInput> &row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------
// Good files cut short: each loads whole, and fails once cut into its pixels.

struct TruncatedFile {
    const char *label;
    const char *extension;
    std::function<QByteArray(const QTemporaryDir &)> encode;
};

std::vector<float> floatGradient(int width, int height)
{
    std::vector<float> values;
    for (int i = 0; i < width * height * 3; ++i)
        values.push_back(static_cast<float>(i % 97) / 16.0f);
    return values;
}

QByteArray devilRgbFile(const QTemporaryDir &dir, const char *extension, unsigned fileType)
{
    const RgbPicture picture = gradientPicture(24, 20);
    const QByteArray rgb = picture.packedRgb();
    return devilEncoded(dir.filePath(QString("encoded.") + extension), fileType, picture.width,
                        picture.height, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData());
}

QByteArray devilRleTga(const QTemporaryDir &dir)
{
    ilSetInteger(IL_TGA_RLE, IL_TRUE);
    const QByteArray bytes = devilRgbFile(dir, "tga", IL_TGA);
    ilSetInteger(IL_TGA_RLE, IL_FALSE);
    return bytes;
}

void PrintTo(const TruncatedFile &row, std::ostream *out)
{
    *out << row.label;
}

class TruncatedFileTest : public FailedLoadTest,
                          public ::testing::WithParamInterface<TruncatedFile>
{
};

// Cut to half or less, every file in the table has lost pixels and must fail
// (image 0 then holds what was decoded of it: see decodeIntoImage0). Cut
// closer to its end, a file may have lost only trailing data that is no part
// of the picture (TGA extension areas, a PCX palette DevIL writes even for
// true colour), and then it may load, but only as the whole picture.
TEST_P(TruncatedFileTest, FailsOrLoadsTheWholePicture)
{
    const QByteArray whole = GetParam().encode(dir);
    ASSERT_GT(whole.size(), 100);
    const QString extension = QString::fromUtf8(GetParam().extension);

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(fileWith("whole." + extension, whole), upload));
    const CurrentImage wholePicture = currentImage();

    for (int eighths = 1; eighths < 8; ++eighths) {
        const int length = static_cast<int>(whole.size()) * eighths / 8;
        SCOPED_TRACE("cut to " + std::to_string(length) + " of "
                     + std::to_string(whole.size()) + " bytes");
        const QString cut = fileWith(QString("cut%1.").arg(length) + extension, whole.left(length));
        if (eighths <= 4) {
            expectLoadFails(cut);
        } else if (loadImageFile(cut, upload)) {
            EXPECT_EQ(currentImage(), wholePicture);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loader, TruncatedFileTest,
    ::testing::Values(
        TruncatedFile{"png", "png",
                      [](const QTemporaryDir &) { return png24(gradientPicture(24, 20)); }},
        TruncatedFile{"bmp", "bmp",
                      [](const QTemporaryDir &) { return bmp24(gradientPicture(24, 20)); }},
        TruncatedFile{"tga", "tga",
                      [](const QTemporaryDir &) {
                          return tga24(gradientPicture(24, 20), TgaRows::BottomUp);
                      }},
        TruncatedFile{"rle_tga", "tga", devilRleTga},
        TruncatedFile{"psd", "psd",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "psd", IL_PSD); }},
        TruncatedFile{"hdr", "hdr",
                      [](const QTemporaryDir &d) {
                          const std::vector<float> values = floatGradient(24, 20);
                          return devilEncoded(d.filePath("encoded.hdr"), IL_HDR, 24, 20, 3,
                                              IL_RGB, IL_FLOAT, values.data());
                      }},
        TruncatedFile{"jpg", "jpg",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "jpg", IL_JPG); }},
        TruncatedFile{"tif", "tif",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "tif", IL_TIF); }},
        TruncatedFile{"sgi", "sgi",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "sgi", IL_SGI); }},
        TruncatedFile{"pcx", "pcx",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "pcx", IL_PCX); }},
        TruncatedFile{"dds", "dds",
                      [](const QTemporaryDir &d) { return devilRgbFile(d, "dds", IL_DDS); }}),
    [](const ::testing::TestParamInfo<TruncatedFile> &row) {
        return std::string(row.param.label);
    });

} // namespace
