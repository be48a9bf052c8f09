// File > Save Displayed Picture...: the whole picture at one pixel a texel,
// as the shader gives it, at 16 bits, whatever the panes' zoom and depth.
#include "DisplayedPicture.h"
#include "DisplayedPictureSave.h"
#include "MainWindowFixture.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 4;  // 16 values

class DisplayedPictureExport : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // Sixteenths are exact halves, so the texture holds them as given.
        for (int i = 0; i < kSide * kSide; ++i)
            values.insert(values.end(), {i / 16.0f, 1.0f - i / 16.0f, i / 32.0f, 1.0f});
        ASSERT_TRUE(right->makeCurrent());
        ASSERT_TRUE(viewer()->setImage(kSide, kSide, values.data(), GL_RGBA, GL_FLOAT));
        // Above the threshold every component is scaled, past 1 for some.
        // Drawn magnified in the panes: the file is at one pixel a texel still.
        viewer()->setZoom(7.0f);
        window->updateScale(1.5f, 0.5f);
    }

    // What the shader gives for component `c` of texel `i`, as 16 bits.
    int expected(int i, int c) const
    {
        const float v = values[std::size_t(i) * 4 + std::size_t(c)];
        const float scaled = v >= 0.5f ? v * 1.5f : v;
        return int(std::lround(std::clamp(scaled, 0.0f, 1.0f) * 65535.0f));
    }

    std::vector<float> values;
    QTemporaryDir folder;
};

TEST_F(DisplayedPictureExport, TheFileHoldsWhatTheShaderGivesAtSixteenBits)
{
    const float zoom = viewer()->zoom();
    const float panX = viewer()->panX();
    const QString file = folder.filePath("shown.png");
    ASSERT_TRUE(saveDisplayedPicture(right, viewer(), file).isEmpty());
    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(kSide, kSide));
    EXPECT_EQ(image.depth(), 64);
    for (int i = 0; i < kSide * kSide; ++i) {
        const QRgba64 p = image.pixelColor(i % kSide, i / kSide).rgba64();
        EXPECT_EQ(p.red(), expected(i, 0)) << "texel " << i;
        EXPECT_EQ(p.green(), expected(i, 1)) << "texel " << i;
        EXPECT_EQ(p.blue(), expected(i, 2)) << "texel " << i;
    }
    // The panes' view is as it was.
    EXPECT_EQ(viewer()->zoom(), zoom);
    EXPECT_EQ(viewer()->panX(), panX);
}

// Tiles of every size the picture leaves, the last ones cut, give the
// picture drawn in one piece.
TEST_F(DisplayedPictureExport, TilesJoinIntoThePicture)
{
    ASSERT_TRUE(right->makeCurrent());
    DisplayedPicture whole;
    ASSERT_TRUE(renderDisplayedPicture(*viewer(), whole));
    for (int side : {1, 3}) {
        SCOPED_TRACE(side);
        DisplayedPicture tiled;
        ASSERT_TRUE(renderDisplayedPicture(*viewer(), tiled, side));
        EXPECT_EQ(tiled.rgb, whole.rgb);
    }
    EXPECT_EQ(whole.rgb[3 * 5], expected(5, 0));
}

TEST_F(DisplayedPictureExport, RefusesAFileItCannotWrite)
{
    const QString refused = saveDisplayedPicture(right, viewer(), "/proc/shown.png");
    EXPECT_TRUE(refused.startsWith("Cannot write /proc/shown.png")) << refused.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/proc/shown.png"));
}

} // namespace
