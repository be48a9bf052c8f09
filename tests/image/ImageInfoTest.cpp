#include "DevilImageInfo.h"
#include "ImageInfo.h"
#include "ImageLoader.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct NamedValue {
    int value;
    const char *name;
};

const NamedValue formatRows[] = {
    {0x1907, "RGB"}, {0x1908, "RGBA"}, {0x1909, "LUMINANCA"},
    {0x190A, "LIMINANCE_ALPHA"}, {0x80E0, "BGR"}, {0x80E1, "BGRA"},
};

const NamedValue typeRows[] = {
    {0x1400, "BYTE"}, {0x1401, "UBYTE"}, {0x1402, "SHORT"}, {0x1403, "USHORT"},
    {0x1404, "INT"},  {0x1405, "UINT"},  {0x1406, "FLOAT"}, {0x140A, "DOUBLE"},
};

// Neighbours of the named values, the palette format, half floats, and values
// that are names in the other table.
const int unnamedFormats[] = {0, -1, 0x1900, 0x1906, 0x190B, 0x80E2, 0x1401, 0x1406};
const int unnamedTypes[] = {0, -1, 0x1407, 0x1408, 0x1409, 0x140B, 0x13FF, 0x1908};

} // namespace

TEST(ImageInfoText, NamesEveryFormatAndTypeInTheTables)
{
    for (const NamedValue &format : formatRows) {
        for (const NamedValue &type : typeRows) {
            EXPECT_EQ(imageInfoText(format.value, type.value),
                      std::string("Format: ") + format.name + "\nType: " + type.name)
                << std::hex << "format 0x" << format.value << " type 0x" << type.value;
        }
    }
}

TEST(ImageInfoText, AnUnnamedValueLeavesItsLabelAlone)
{
    for (const int format : unnamedFormats) {
        EXPECT_EQ(imageInfoText(format, 0x1403), "Format: \nType: USHORT")
            << std::hex << "format 0x" << format;
        for (const int type : unnamedTypes) {
            EXPECT_EQ(imageInfoText(format, type), "Format: \nType: ")
                << std::hex << "format 0x" << format << " type 0x" << type;
        }
    }
    for (const int type : unnamedTypes)
        EXPECT_EQ(imageInfoText(0x1909, type), "Format: LUMINANCA\nType: ")
            << std::hex << "type 0x" << type;
}

TEST(ImageInfoText, DescribesTheImageDevilHoldsNow)
{
    initImageLibrary();
    const ILuint name = ilGenImage();
    ilBindImage(name);
    short pixels[2 * 2 * 2] = {};
    ASSERT_TRUE(ilTexImage(2, 2, 1, 2, IL_LUMINANCE_ALPHA, IL_SHORT, pixels));
    EXPECT_EQ(currentImageInfoText(), "Format: LIMINANCE_ALPHA\nType: SHORT");

    ASSERT_TRUE(ilConvertImage(IL_BGRA, IL_UNSIGNED_INT));
    EXPECT_EQ(currentImageInfoText(), "Format: BGRA\nType: UINT");

    ilBindImage(0);
    ilDeleteImage(name);
}

// The viewer names DevIL's first image without asking DevIL, which it never
// starts: the text must still be what DevIL holds before any file. Other
// tests load into image 0, so DevIL is looked at in a fresh process.
TEST(StartupImageInfoDeathTest, NamesDevilsFirstImage)
{
    EXPECT_EQ(startupImageInfoText(), "Format: BGR\nType: UBYTE");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            initImageLibrary();
            std::exit(currentImageInfoText() == startupImageInfoText() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
