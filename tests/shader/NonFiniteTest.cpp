// NaN and the infinities of a float file, decoded by the real decoder and
// drawn in both panes: each pane holds the same code for them on every
// driver (NaN and -infinity as 0, +infinity as the largest value), a NaN
// reaches its magnified neighbours only as a 0 would, and the readout names
// them.
#include "BlockImage.h"
#include "IsolatedDecode.h"
#include "PanePair.h"
#include "PaneProbe.h"
#include "PixelLayout.h"
#include "PixelReadoutText.h"
#include "TestDisplay.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kPaneWidth = 128;
constexpr int kPaneHeight = 48;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Red along the row; green and blue finite, so that only red is at stake.
constexpr float kReds[] = {0.5f, kNan, 0.75f, -kInf, 0.25f, kInf};
constexpr int kTexels = int(std::size(kReds));
// What each red is drawn as.
constexpr float kShownReds[] = {0.5f, 0.0f, 0.75f, 0.0f, 0.25f, 1.0f};

class NonFinite : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool deep = testDisplayDepth() == 30;
        ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {kPaneWidth, kPaneWidth, kPaneHeight, deep}));
        ASSERT_TRUE(dir.isValid());
        // Two equal rows: at zoom 1 each texel then covers whole pixels.
        QImage image(kTexels, 2, QImage::Format_RGBA32FPx4);
        for (int y = 0; y < 2; ++y) {
            auto *row = reinterpret_cast<float *>(image.scanLine(y));
            for (int x = 0; x < kTexels; ++x) {
                row[4 * x] = kReds[x];
                row[4 * x + 1] = 0.5f;
                row[4 * x + 2] = 0.25f;
                row[4 * x + 3] = 1.0f;
            }
        }
        const QString path = dir.filePath("nonfinite.tif");
        ASSERT_TRUE(image.save(path, "tiff"));
        DecodedImage decoded;
        ASSERT_EQ(loadImageFileIsolated(QCoreApplication::applicationDirPath() + "/corvane-decode", path, decoded),
                  DecodeOutcome::Loaded);
        const PixelUpload &upload = decoded.upload();
        ASSERT_EQ(upload.width, kTexels);
        ASSERT_TRUE(panes.right->makeCurrent());
        viewer.setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type);
        ASSERT_TRUE(viewer.hasImage());
    }

    // What `pane` shows along the middle of the picture's first row, at the
    // pixel `offset` device pixels right of where texel `x`'s centre lies.
    Rgba16 shownAt(zpvGLWidget *pane, int x, int offset)
    {
        int width = 0;
        int height = 0;
        const std::vector<Rgba16> pixels = readPane(pane, &viewer, width, height);
        const float zoom = viewer.zoom();
        const float centre = float(width) / 2 + zoom * (float(x) + 0.5f - float(kTexels) / 2);
        const int column = int(std::floor(centre)) + offset;
        const int row = int(std::floor(float(height) / 2 - zoom / 2));
        if (pixels.empty() || column < 0 || column >= width) {
            ADD_FAILURE() << "nothing read at texel " << x;
            return Rgba16{};
        }
        return pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)];
    }

    zpvViewer viewer;
    PanePair panes;
    QTemporaryDir dir;
};

TEST_F(NonFinite, BothPanesDrawNanAndMinusInfinityAsZeroAndInfinityAsTheTop)
{
    viewer.setZoom(1.0f);
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        SCOPED_TRACE(pane == panes.left ? "left pane" : "right pane");
        const PaneBits bits = paneBits(pane);
        for (int x = 0; x < kTexels; ++x)
            EXPECT_TRUE(showsColour(shownAt(pane, x, 0), {kShownReds[x], 0.5f, 0.25f, 1.0f}, bits))
                << "texel " << x;
    }
}

// Magnified eight times, the pixel beside a texel's centre blends in 1/16 of
// its neighbour: the 0.5 beside the NaN shows 0.5 less 1/16 of it, as beside
// a 0, where the texture unit's own blend made it NaN and drew it black.
TEST_F(NonFinite, AMagnifiedNanReachesItsNeighboursOnlyAsAZero)
{
    viewer.setZoom(8.0f);
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        SCOPED_TRACE(pane == panes.left ? "left pane" : "right pane");
        const PaneBits bits = paneBits(pane);
        // Toward the NaN, and away from it at the picture's edge.
        EXPECT_TRUE(showsColour(shownAt(pane, 0, 0), {0.5f * 15 / 16, 0.5f, 0.25f, 1.0f}, bits));
        EXPECT_TRUE(showsColour(shownAt(pane, 0, -1), {0.5f, 0.5f, 0.25f, 1.0f}, bits));
        // The NaN itself, 1/16 of the 0.75 beside it; the 0.75, 1/16 of 0.
        EXPECT_TRUE(showsColour(shownAt(pane, 1, 0), {0.75f / 16, 0.5f, 0.25f, 1.0f}, bits));
        EXPECT_TRUE(showsColour(shownAt(pane, 2, -1), {0.75f * 15 / 16, 0.5f, 0.25f, 1.0f}, bits));
        // -infinity between 0.75 and 0.25 as a 0 between them.
        EXPECT_TRUE(showsColour(shownAt(pane, 3, -1), {0.75f / 16, 0.5f, 0.25f, 1.0f}, bits));
        EXPECT_TRUE(showsColour(shownAt(pane, 3, 0), {0.25f / 16, 0.5f, 0.25f, 1.0f}, bits));
    }
}

// Sharp, every pixel of a texel magnified eight times shows that texel's
// own value to its edges, the NaN's and its neighbours' alike.
TEST_F(NonFinite, SharpTexelsShowTheNanAsZeroAndLeaveItsNeighboursAsTheyAre)
{
    viewer.setSharpTexels(true);
    viewer.setZoom(8.0f);
    for (zpvGLWidget *pane : {panes.left, panes.right}) {
        SCOPED_TRACE(pane == panes.left ? "left pane" : "right pane");
        const PaneBits bits = paneBits(pane);
        for (int x = 0; x < kTexels; ++x)
            for (const int offset : {-3, 0, 3})
                EXPECT_TRUE(showsColour(shownAt(pane, x, offset), {kShownReds[x], 0.5f, 0.25f, 1.0f}, bits))
                    << "texel " << x << ", " << offset << " pixels from its middle";
    }
}

TEST_F(NonFinite, TheReadoutNamesNanAndTheInfinities)
{
    const char *const expected[] = {"file 0.5000 0.5000 0.2500 1.0000", "file nan 0.5000 0.2500 1.0000",
                                    "file 0.7500 0.5000 0.2500 1.0000", "file -inf 0.5000 0.2500 1.0000",
                                    "file 0.2500 0.5000 0.2500 1.0000", "file inf 0.5000 0.2500 1.0000"};
    ASSERT_TRUE(panes.right->makeCurrent());
    for (int x = 0; x < kTexels; ++x) {
        std::array<float, 4> value{};
        ASSERT_TRUE(viewer.readTexel({x, 1}, value));
        PixelReading reading;
        reading.bOverPane = true;
        reading.texel = TexelPosition{x, 1};
        reading.file = value;
        reading.sourceType = Pixels::kTypeFloat;
        const QString text = readoutText(reading);
        EXPECT_TRUE(text.endsWith(QString("\n") + expected[x])) << text.toStdString();
        EXPECT_TRUE(pixelValuesText(reading).contains(QString(expected[x]) + "\n")) << x;
    }
}

} // namespace
