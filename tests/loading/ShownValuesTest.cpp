// Every way of storing a picture in the decoder case table, opened through
// the real dialog: both panes show the values the file holds, to within one
// step of the pane's own precision (10 bits on the left pane of a depth-30
// server), and "Image Information..." names how the pixels reached the
// texture.
#include "DecoderCases.h"
#include "LoadingWindow.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <algorithm>
#include <cmath>

namespace {

using Answer = FileDialogDriver::Answer;

class ShownValues : public LoadingWindow {
protected:
    // What the pane shows at the centre of image pixel (x, y), zoomed in so
    // far that the texture's filtering takes nothing from its neighbours.
    Rgba16 shownAt(zpvGLWidget *pane, int width, int height, int x, int y)
    {
        constexpr float kZoom = 1024.0f;
        viewer()->zoomBy(kZoom - viewer()->zoom());
        // The pan moves the picture in image units, y upwards.
        const float wantX = -(x + 0.5f - width / 2.0f);
        const float wantY = y + 0.5f - height / 2.0f;
        viewer()->panBy(static_cast<int>(std::lround((wantX - viewer()->panX()) * kZoom)),
                        static_cast<int>(std::lround((viewer()->panY() - wantY) * kZoom)));
        const PaneImage shown = readBack(pane);
        return shown.at(shown.width / 2, shown.height / 2);
    }
};

// A pane of n bits a channel shows a value within one of its steps, give
// or take the rounding of the texture's half floats; a value outside 0..1
// shows as the nearest end.
::testing::AssertionResult showsValue(const Rgba16 &pixel, const LinearRgb &expected, int bits)
{
    const double step = 65535.0 / ((1 << bits) - 1) + 65535.0 / 2048;
    const auto near = [step](std::uint16_t shown, float value) {
        return std::abs(shown - std::clamp(double(value), 0.0, 1.0) * 65535.0) <= step;
    };
    if (near(pixel.r, expected.r) && near(pixel.g, expected.g) && near(pixel.b, expected.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pane shows " << pixel.r << "/" << pixel.g << "/" << pixel.b
                                         << " of 65535, the file holds " << expected.r << "/" << expected.g << "/"
                                         << expected.b;
}

TEST_F(ShownValues, EveryCaseShowsTheValuesItsFileHolds)
{
    const std::vector<DecoderCase> cases = decoderCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const DecoderCase &c = cases[i];
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.bytes(dir.path());
        ASSERT_FALSE(bytes.isEmpty());
        // The test image first, so that the quad shows whether the file opened.
        trigger("actionTest_Image");
        ASSERT_NO_FATAL_FAILURE(
            openThroughDialog(Answer::Choose, write(QString::number(i) + "-" + c.fileName, bytes)));
        ASSERT_FLOAT_EQ(viewer()->quadRight(), c.width / 2.0f) << "the file did not open";
        ASSERT_FLOAT_EQ(viewer()->quadTop(), c.height / 2.0f);
        EXPECT_EQ(imageInformation().toStdString(), c.information);
        for (zpvGLWidget *pane : {left, right}) {
            SCOPED_TRACE(pane == left ? "left pane" : "right pane");
            const int bits = paneBits(pane).red;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_TRUE(showsValue(shownAt(pane, c.width, c.height, x, y),
                                           c.pixels[std::size_t(y * c.width + x)], bits))
                        << "pixel " << x << "," << y;
        }
    }
}

} // namespace
