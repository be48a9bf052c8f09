// What an opened file looks like in the panes, and what "Image
// Information..." says about it.
#include "LoadingWindow.h"
#include "TestFiles.h"

#include "TestDisplay.h"
#include "ViewMode.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QAction>
#include <QRegularExpression>

#include <cstdio>

namespace {

using Answer = FileDialogDriver::Answer;

class ShownImage : public LoadingWindow {
protected:
    // Each quadrant's centre shows its colour in both panes, the whole
    // image drawn centred at fit zoom.
    void expectQuadrants(const Quadrants &colours, int block)
    {
        for (zpvGLWidget *pane : {left, right}) {
            SCOPED_TRACE(pane == left ? "left pane" : "right pane");
            const PaneImage shown = readBack(pane);
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    EXPECT_TRUE(showsColour(underImagePixel(shown, 2 * block, 2 * block, (column + 0.5) * block - 0.5,
                                                            (row + 0.5) * block - 0.5),
                                            colours.at(column, row)))
                        << "quadrant row " << row << " column " << column;
        }
    }
};

TEST_F(ShownImage, InformationOnAWindowWithoutAFileNamesBothFields)
{
    // Nothing opened in this window: the box describes whatever DevIL holds
    // (right after start-up, or what an earlier window left), and both labels
    // are always there.
    const QString text = imageInformation();
    EXPECT_TRUE(QRegularExpression("^Format: [A-Z_]*\nType: [A-Z]*$").match(text).hasMatch()) << qPrintable(text);
}

// 16-bit rows a little under one 10-bit level apart: the left pane on a
// 10-bit framebuffer tells them apart, the right pane cannot.
TEST_F(ShownImage, SixteenBitGreyRampKeepsItsLevelsOnTheTenBitPane)
{
    constexpr int kRows = 1024;
    constexpr double kFirst = 0.125;
    constexpr double kLast = 0.875;
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(greyRamp16(64, kRows, kFirst, kLast), "ramp16.png")));
    EXPECT_EQ(imageInformation(), "Format: LUMINANCA\nType: USHORT");
    EXPECT_FLOAT_EQ(viewer()->quadTop(), kRows / 2.0f);

    // One screen row per image row: the ramp is taller than the pane, so
    // zoom 1 is above fit.
    ASSERT_LT(viewer()->fitZoom(), 1.0f);
    viewer()->zoomBy(1.0f - viewer()->zoom());
    ASSERT_FLOAT_EQ(viewer()->zoom(), 1.0f);

    int levels[2] = {};
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane == left ? "left pane" : "right pane");
        const PaneImage shown = readBack(pane);
        const std::vector<std::uint16_t> column = redColumn(shown.pixels, shown.width, shown.height, shown.width / 2);
        ASSERT_GT(shown.height, 400);
        // Darker along the top, as in the file, and mid grey in the middle.
        for (std::size_t row = 1; row < column.size(); ++row)
            ASSERT_LE(column[row - 1], column[row]) << "row " << row;
        const double middle = kFirst + (kLast - kFirst) * 0.5;
        EXPECT_NEAR(column[column.size() / 2] / 65535.0, middle, 0.01);
        levels[pane == left ? 0 : 1] = distinctValues(column);
    }
    std::printf("levels down the ramp: left %d, right %d\n", levels[0], levels[1]);
    // About 0.73 * pane height / 1024 * 255 levels at 8 bits.
    EXPECT_GE(levels[1], 80);
    EXPECT_LE(levels[1], 256);
    if (testDisplayDepth() == 30)
        EXPECT_GT(levels[0], 256);
    else
        EXPECT_EQ(levels[0], levels[1]);
}

TEST_F(ShownImage, PaletteImagesShowConvertedToRgbaFloat)
{
    const Quadrants colours;
    for (const char *name : {"palette.png", "palette.bmp"}) {
        SCOPED_TRACE(name);
        const QImage image = quadrantPaletteImage(colours, 8);
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(image, name)));
        EXPECT_FLOAT_EQ(viewer()->quadRight(), 8.0f);
        expectQuadrants(colours, 8);
        EXPECT_EQ(imageInformation(), "Format: RGBA\nType: FLOAT");
    }
}

TEST_F(ShownImage, InformationAfterTestImageDescribesTheLastFile)
{
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(quadrantImage(Quadrants(), 3), "rgb.png")));
    ASSERT_EQ(imageInformation(), "Format: RGB\nType: UBYTE");
    trigger("actionTest_Image");
    ASSERT_FLOAT_EQ(viewer()->quadRight(), 256.0f) << "the test image is not showing";
    EXPECT_EQ(imageInformation(), "Format: RGB\nType: UBYTE");
}

// Continuous view: the left pane shows the picture's left half, the right
// pane its right half, and a new file keeps it that way.
TEST_F(ShownImage, LoadAtFitZoomKeepsEachPanesViewMode)
{
    const QColor red(220, 0, 0);
    const QColor blue(0, 0, 220);
    QImage halves(64, 32, QImage::Format_RGB888);
    halves.fill(red);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            halves.setPixelColor(x, y, blue);

    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(quadrantImage(Quadrants(), 9), "first.png")));
    trigger("actionView_mode");
    ASSERT_EQ(left->viewMode(), ViewLeftHalf);
    ASSERT_EQ(right->viewMode(), ViewRightHalf);
    viewer()->zoomBy(0.4f);
    viewer()->panBy(-31, 14);

    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(halves, "halves.png")));
    EXPECT_EQ(left->viewMode(), ViewLeftHalf);
    EXPECT_EQ(right->viewMode(), ViewRightHalf);
    EXPECT_EQ(window->findChild<QAction *>("actionView_mode")->text(), "Dual View");
    EXPECT_FLOAT_EQ(viewer()->zoom(), viewer()->fitZoom());
    EXPECT_EQ(viewer()->panX(), 0.0f);
    EXPECT_EQ(viewer()->panY(), 0.0f);

    const auto count = [](const PaneImage &pane, const QColor &colour) {
        int n = 0;
        for (const Rgba16 &p : pane.pixels)
            n += nearColour(p, colour, 0.02) ? 1 : 0;
        return n;
    };
    const PaneImage leftShown = readBack(left);
    const PaneImage rightShown = readBack(right);
    EXPECT_GT(count(leftShown, red), leftShown.width * 10);
    EXPECT_EQ(count(leftShown, blue), 0);
    EXPECT_GT(count(rightShown, blue), rightShown.width * 10);
    EXPECT_EQ(count(rightShown, red), 0);
}

TEST_F(ShownImage, SecondLoadReplacesTheFirst)
{
    const Quadrants colours;
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(greyRamp16(16, 300, 0.2, 0.8), "ramp.png")));
    ASSERT_EQ(imageInformation(), "Format: LUMINANCA\nType: USHORT");
    QImage wide = quadrantImage(colours, 10).scaled(40, 20);
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(wide, "wide.png")));
    EXPECT_FLOAT_EQ(viewer()->quadRight(), 20.0f);
    EXPECT_FLOAT_EQ(viewer()->quadTop(), 10.0f);
    EXPECT_FLOAT_EQ(viewer()->zoom(), viewer()->fitZoom());
    EXPECT_EQ(imageInformation(), "Format: RGB\nType: UBYTE");
    for (zpvGLWidget *pane : {left, right}) {
        const PaneImage shown = readBack(pane);
        EXPECT_TRUE(showsColour(underImagePixel(shown, 40, 20, 35, 15), colours.bottomRight));
        EXPECT_TRUE(showsColour(underImagePixel(shown, 40, 20, 4, 4), colours.topLeft));
    }
}

// Each format stores its rows its own way; every one must come out with the
// top row at the top and red where red was.
TEST_F(ShownImage, SamePictureShowsTheSameWayUpInEveryFormat)
{
    const Quadrants colours;
    const QImage picture = quadrantImage(colours, 6);
    const struct {
        const char *what;
        QString path;
    } files[] = {
        {"PNG", save(picture, "way-up.png")},
        {"BMP, rows bottom up", save(picture, "way-up.bmp")},
        {"TGA, rows bottom up", write("bottom-up.tga", tgaBytes(picture, false))},
        {"TGA, rows top down", write("top-down.tga", tgaBytes(picture, true))},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.what);
        ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, file.path));
        ASSERT_FLOAT_EQ(viewer()->quadRight(), 6.0f);
        expectQuadrants(colours, 6);
    }
}

// Rows of an odd number of RGB bytes follow each other without padding; read
// as if padded, every row would start a little further along than the last.
TEST_F(ShownImage, OddWidthRgbImagesAreNotSheared)
{
    const QColor columnColours[] = {{250, 0, 0},   {0, 250, 0},     {0, 0, 250},  {250, 250, 0},
                                    {0, 250, 250}, {250, 0, 250}, {120, 120, 120}};
    const struct {
        int width;
        int height;
        const char *name;
    } sizes[] = {{3, 40, "three.png"}, {5, 31, "five.png"}, {7, 9, "seven.bmp"}, {3, 17, "three.bmp"}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.name);
        QImage image(size.width, size.height, QImage::Format_RGB888);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                image.setPixelColor(x, y, columnColours[x]);
        ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(image, size.name)));
        ASSERT_FLOAT_EQ(viewer()->quadRight(), size.width / 2.0f);
        for (zpvGLWidget *pane : {left, right}) {
            const PaneImage shown = readBack(pane);
            for (int y : {0, size.height / 2, size.height - 1})
                for (int x = 0; x < size.width; ++x)
                    // The pixel nearest a texel's centre may sit half a pixel off it and
                    // blend several per cent of a neighbour (or of the black border, along
                    // the edges) in; a shear swaps whole colours.
                    EXPECT_TRUE(showsColour(underImagePixel(shown, size.width, size.height, x, y), columnColours[x],
                                            0.1))
                        << "pixel " << x << "," << y << (pane == left ? " left" : " right");
        }
    }
}

} // namespace
