/*
 * Stores known pictures in files, loads them with loadImageFile and compares the upload's size,
 * format, type and pixels with what went in. The upload's pixel pointer leads into DevIL's current
 * image, so the tests read it before another load or a change to that image. Where a case depends
 * on how DevIL decodes a file, devilDecodes first confirms this under a temporary name and
 * restores the binding. Startup state is checked in a child process, because DevIL's state is
 * shared by the whole process.
 */
#include "ImageFiles.h"
#include "DevilImageInfo.h"
#include "LoaderTest.h"

#include <QFile>

#include <IL/il.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// An upload of byte RGB or BGR pixels as packed R, G, B bytes.
QByteArray asPackedRgb(const PixelUpload &upload)
{
    QByteArray bytes = uploadBytes(upload, 3);
    if (upload.format == IL_BGR) {
        // Only red and blue trade places: 20, 10, 250 becomes 250, 10, 20. The bound i + 2 keeps
        // an incomplete last group from being read past the end.
        for (int i = 0; i + 2 < bytes.size(); i += 3)
            std::swap(bytes[i], bytes[i + 2]);
    }
    return bytes;
}

// The upload must hold floats with this many channels per pixel, which is not checked here.
// Callers therefore assert format and type first, as a smaller pixel type would make the copy run
// past the data.
std::vector<float> uploadFloats(const PixelUpload &upload, int channels)
{
    std::vector<float> values(static_cast<std::size_t>(upload.width * upload.height * channels));
    std::memcpy(values.data(), upload.pixels, values.size() * sizeof(float));
    return values;
}

// The format and type DevIL itself decodes a file to, bypassing the loader:
// lets a test show that its fixture really exercises the case it is about.
struct Decoded {
    // Both stay 0 when DevIL cannot load the file. That equals no real format or type, so the
    // caller's assertion fails instead of passing by accident.
    int format = 0;
    int type = 0;
};

Decoded devilDecodes(const QString &path)
{
    const ILuint previous = static_cast<ILuint>(ilGetInteger(IL_CUR_IMAGE));
    const ILuint name = ilGenImage();
    // The decode goes into its own image, so image 0 keeps what the loader left there.
    ilBindImage(name);
    Decoded decoded;
    if (ilLoadImage(QFile::encodeName(path).constData())) {
        decoded.format = ilGetInteger(IL_IMAGE_FORMAT);
        decoded.type = ilGetInteger(IL_IMAGE_TYPE);
    }
    // Rebinding comes before the delete, so the name being freed is no longer the bound one.
    ilBindImage(previous);
    ilDeleteImage(name);
    return decoded;
}

// initImageLibrary does its work once per process, so what it leaves behind
// is looked at in a fresh one.
TEST(InitImageLibraryDeathTest, LeavesImage0BoundAndAsksForTopRowFirst)
{
    // The threadsafe style runs the test program again for the child. The default style would fork
    // this process, where an earlier test may already have initialised DevIL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            initImageLibrary();
            const bool asExpected = boundImageName() == 0u && ilIsEnabled(IL_ORIGIN_SET)
                                 && ilGetInteger(IL_ORIGIN_MODE) == IL_ORIGIN_UPPER_LEFT;
            std::exit(asExpected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// One picture, every way of storing it: the upload is always the same bytes,
// top row first, rows without padding (the picture is 3 pixels wide, so a BMP
// pads each of its rows from 9 to 12 bytes).

struct StoredPicture {
    // The extension matters, since DevIL goes by it before guessing from the contents. The name
    // also becomes the test's name.
    const char *fileName;
    std::function<QByteArray(const RgbPicture &)> encode;
};

// GoogleTest finds this overload through the namespace of its argument. Without it a failure would
// print the struct as raw bytes.
void PrintTo(const StoredPicture &row, std::ostream *out)
{
    *out << row.fileName;
}

class SamePictureTest : public LoaderTest,
                        public ::testing::WithParamInterface<StoredPicture>
{
};

TEST_P(SamePictureTest, ArrivesTopRowFirstAndTightlyPacked)
{
    const RgbPicture picture = asymmetricPicture();
    const QString path = fileWith(GetParam().fileName, GetParam().encode(picture));

    PixelUpload upload;
    // Fatal on failure, because the checks below read through upload.pixels.
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(upload.width, 3);
    EXPECT_EQ(upload.height, 2);
    // Decoders may keep the file's blue-first order, so both orders pass here and asPackedRgb
    // evens them out before the bytes are compared.
    EXPECT_TRUE(upload.format == IL_RGB || upload.format == IL_BGR)
        << std::hex << "format 0x" << upload.format;
    EXPECT_EQ(upload.type, unsigned{IL_UNSIGNED_BYTE});
    // 18 bytes; rows still padded to 12 bytes would give 24.
    EXPECT_EQ(ilGetInteger(IL_IMAGE_SIZE_OF_DATA), 3 * 2 * 3);
    EXPECT_EQ(asPackedRgb(upload), picture.packedRgb());
    // The upload borrows DevIL's buffer rather than owning a copy.
    EXPECT_EQ(upload.pixels, static_cast<const void *>(ilGetData()));
}

INSTANTIATE_TEST_SUITE_P(
    Loader, SamePictureTest,
    ::testing::Values(
        StoredPicture{"picture.png", png24},
        StoredPicture{"picture.bmp", bmp24},
        StoredPicture{"bottom_up.tga",
                      [](const RgbPicture &p) { return tga24(p, TgaRows::BottomUp); }},
        StoredPicture{"top_down.tga",
                      [](const RgbPicture &p) { return tga24(p, TgaRows::TopDown); }}),
    [](const ::testing::TestParamInfo<StoredPicture> &row) {
        // Test names may hold only letters, digits and underscores, so picture.png becomes
        // picture_png.
        std::string name = row.param.fileName;
        for (char &c : name) {
            if (c == '.')
                c = '_';
        }
        return name;
    });

// ---------------------------------------------------------------------------
// Palette images reach the renderer as RGBA floats with the palette's colours.

struct PaletteFile {
    // Has to start with "palette.", whose eight characters are cut off to form the test name.
    const char *fileName;
    std::function<QByteArray(int, int, const std::vector<Rgb> &,
                             const std::vector<std::uint8_t> &)> encode;
};

void PrintTo(const PaletteFile &row, std::ostream *out)
{
    *out << row.fileName;
}

class PaletteTest : public LoaderTest, public ::testing::WithParamInterface<PaletteFile>
{
};

TEST_P(PaletteTest, ArrivesAsRgbaFloatWithThePaletteColours)
{
    // Each of the four colours is used three times below and no two rows are alike, so a swapped
    // entry or a flipped picture shows. With a width of 3, the BMP also has a padding byte in each
    // row.
    const std::vector<Rgb> palette = {{255, 0, 0}, {0, 128, 0}, {1, 2, 254}, {51, 102, 204}};
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0, 2, 0, 3, 1};
    const int width = 3;
    const int height = 4;
    const QString path =
        fileWith(GetParam().fileName, GetParam().encode(width, height, palette, indices));
    // Without a palette decode, the conversion this test is about would not take place.
    ASSERT_EQ(devilDecodes(path).format, IL_COLOUR_INDEX);

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(upload.width, width);
    EXPECT_EQ(upload.height, height);
    // Fatal, since uploadFloats is about to read four floats for each pixel.
    ASSERT_EQ(upload.format, unsigned{IL_RGBA});
    ASSERT_EQ(upload.type, unsigned{IL_FLOAT});

    const std::vector<float> values = uploadFloats(upload, 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const Rgb &colour = palette[indices[i]];
        // File bytes map to 0..1 by dividing by 255, so 102 arrives as 0.4. The comparison allows
        // for rounding in the last places.
        EXPECT_FLOAT_EQ(values[4 * i + 0], colour.r / 255.0f) << "pixel " << i;
        EXPECT_FLOAT_EQ(values[4 * i + 1], colour.g / 255.0f) << "pixel " << i;
        EXPECT_FLOAT_EQ(values[4 * i + 2], colour.b / 255.0f) << "pixel " << i;
        // The palettes written here carry no alpha, so every pixel must come out opaque.
        EXPECT_FLOAT_EQ(values[4 * i + 3], 1.0f) << "pixel " << i;
    }
    // The description follows the conversion too: it names the converted image, not the palette
    // format in the file.
    EXPECT_EQ(currentImageInfoText(), "Format: RGBA\nType: FLOAT");
}

INSTANTIATE_TEST_SUITE_P(Loader, PaletteTest,
                         ::testing::Values(PaletteFile{"palette.bmp", bmp8},
                                           PaletteFile{"palette.png", pngPalette}),
                         [](const ::testing::TestParamInfo<PaletteFile> &row) {
                             return std::string(row.param.fileName).substr(8);
                         });

// ---------------------------------------------------------------------------

TEST_F(LoaderTest, SixteenBitGreyKeepsEveryLevel)
{
    const int width = 300;
    const int height = 2;
    std::vector<std::uint16_t> levels;
    // The last level is 599 * 109 + 1 = 65292, below 65536, so nothing wraps and all 600 levels
    // differ.
    for (int i = 0; i < width * height; ++i)
        levels.push_back(static_cast<std::uint16_t>(i * 109 + 1));
    const QString path = fileWith("grey16.png", pngGrey16(width, height, levels));

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(upload.width, width);
    EXPECT_EQ(upload.height, height);
    ASSERT_EQ(upload.format, unsigned{IL_LUMINANCE});
    ASSERT_EQ(upload.type, unsigned{IL_UNSIGNED_SHORT});

    std::vector<std::uint16_t> loaded(levels.size());
    std::memcpy(loaded.data(), upload.pixels, loaded.size() * sizeof(std::uint16_t));
    EXPECT_EQ(loaded, levels);
    // A detour through 8 bits could leave at most 256 different levels.
    EXPECT_GT(std::set<std::uint16_t>(loaded.begin(), loaded.end()).size(), 256u);
    EXPECT_EQ(currentImageInfoText(), "Format: LUMINANCA\nType: USHORT");
}

TEST_F(LoaderTest, OpensANameOutsideLatin1)
{
    // The first letters exist in Latin-1 but the last two characters do not, so a conversion to
    // Latin-1 has to lose something.
    const QString name = QString::fromUtf8("grüße_日本.png");
    const QString path = fileWith(name, png24(asymmetricPicture()));
    // A name squeezed through Latin-1 would not exist.
    ASSERT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(name.toLatin1()))));

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(upload.width, 3);
    EXPECT_EQ(upload.height, 2);
    EXPECT_EQ(asPackedRgb(upload), asymmetricPicture().packedRgb());
}

// DevIL guesses the type of a file without a known extension from its
// contents, reading past the end of a small file while it guesses; that must
// not count against the decode that follows.
TEST_F(LoaderTest, OpensASmallFileWithoutExtension)
{
    const QByteArray png = png24(asymmetricPicture());
    // Guards the premise: a larger file might not be read past its end during the guess.
    ASSERT_LT(png.size(), 200);
    const QString path = fileWith("picture", png);

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(asPackedRgb(upload), asymmetricPicture().packedRgb());
}

TEST_F(LoaderTest, TwoLoadsInARowLeaveOnlyTheSecond)
{
    // The two files differ in size, format and sample type, so anything left over from the first
    // load shows in the checks below.
    const QString first = fileWith("first.png", png24(gradientPicture(40, 30)));
    // Includes both ends of the 16-bit range, 0 and 65535.
    const std::vector<std::uint16_t> levels = {0, 1000, 65535, 7, 30000, 2};
    const QString second = fileWith("second.png", pngGrey16(2, 3, levels));

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(first, upload));
    ASSERT_TRUE(loadImageFile(second, upload));

    EXPECT_EQ(upload.width, 2);
    EXPECT_EQ(upload.height, 3);
    const CurrentImage image0 = currentImage();
    EXPECT_EQ(image0.width, 2);
    EXPECT_EQ(image0.height, 3);
    EXPECT_EQ(image0.format, IL_LUMINANCE);
    EXPECT_EQ(image0.type, IL_UNSIGNED_SHORT);
    EXPECT_EQ(image0.info, "Format: LUMINANCA\nType: USHORT");
    // Six levels in the host's byte order make 12 bytes, with no padding between rows.
    EXPECT_EQ(image0.data, QByteArray(reinterpret_cast<const char *>(levels.data()),
                                      static_cast<int>(levels.size() * 2)));
    // After the second load the pointer must lead to the new image's data, not to the buffer of
    // the first.
    EXPECT_EQ(upload.pixels, static_cast<const void *>(ilGetData()));
}

// ---------------------------------------------------------------------------
// Components a texture upload cannot take never reach it unconverted.

TEST(Uploadable, TakesExactlyGlsPixelTransferFormatsAndTypes)
{
    const unsigned formats[] = {IL_RGB, IL_RGBA, IL_BGR, IL_BGRA,
                                IL_LUMINANCE, IL_LUMINANCE_ALPHA, IL_ALPHA};
    const unsigned types[] = {IL_BYTE, IL_UNSIGNED_BYTE, IL_SHORT, IL_UNSIGNED_SHORT,
                              IL_INT, IL_UNSIGNED_INT, IL_FLOAT, IL_HALF};
    // The bare numbers lie right beside accepted ones: 0x1905 and 0x190B enclose the run from
    // IL_ALPHA to IL_LUMINANCE_ALPHA, and 0x80E2 follows IL_BGRA.
    const unsigned otherFormats[] = {0, IL_COLOUR_INDEX, 0x1905, 0x190B, 0x80E2};
    // 0x1407 to 0x1409 fill the gap between IL_FLOAT and IL_DOUBLE, while 0x13FF and 0x140C lie
    // just outside the whole run. A plain range check would therefore fail here.
    const unsigned otherTypes[] = {0, IL_DOUBLE, 0x1407, 0x1408, 0x1409, 0x13FF, 0x140C};

    // Both halves of a pair must be acceptable: a good format is refused with a bad type, and a
    // good type with a bad format.
    for (const unsigned format : formats) {
        for (const unsigned type : types)
            EXPECT_TRUE(isUploadable(format, type)) << std::hex << format << " " << type;
        for (const unsigned type : otherTypes)
            EXPECT_FALSE(isUploadable(format, type)) << std::hex << format << " " << type;
    }
    for (const unsigned format : otherFormats) {
        for (const unsigned type : types)
            EXPECT_FALSE(isUploadable(format, type)) << std::hex << format << " " << type;
    }
}

// DevIL decodes FITS files with 64-bit samples as LUMINANCE/DOUBLE (its
// decoder garbles the sample values themselves, so only the layout is checked).
TEST_F(LoaderTest, DoubleComponentsArriveAsRgbaFloats)
{
    const QString path =
        fileWith("doubles.fits", fitsDoubles(3, 2, {0.0, 0.25, 0.5, 0.75, 1.0, 0.125}));
    // Shows that the file really reaches the loader as doubles, so the float result below comes
    // from a conversion.
    ASSERT_EQ(devilDecodes(path).type, IL_DOUBLE);

    PixelUpload upload;
    ASSERT_TRUE(loadImageFile(path, upload));
    EXPECT_EQ(upload.width, 3);
    EXPECT_EQ(upload.height, 2);
    ASSERT_EQ(upload.format, unsigned{IL_RGBA});
    ASSERT_EQ(upload.type, unsigned{IL_FLOAT});
    // Six pixels of four 4-byte floats make 96 bytes; one double for each pixel would be 48.
    EXPECT_EQ(ilGetInteger(IL_IMAGE_SIZE_OF_DATA), 3 * 2 * 4 * 4);
    const std::vector<float> values = uploadFloats(upload, 4);
    // Luminance has no alpha, so the conversion has to supply it, and exactly 1 is expected.
    for (int i = 0; i < 3 * 2; ++i)
        EXPECT_EQ(values[4 * i + 3], 1.0f) << "alpha of pixel " << i;
    EXPECT_EQ(currentImageInfoText(), "Format: RGBA\nType: FLOAT");
}

} // namespace
