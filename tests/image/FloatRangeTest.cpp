// Finite float samples beyond the largest half float reach the upload clamped
// to it, whichever decoder read them: the texture would otherwise hold an
// infinity, and the readout would name a bright sun "inf".
#include "DecoderCases.h"
#include "LoaderTest.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

TEST_F(LoaderTest, FloatSamplesBeyondTheHalfRangeArriveClamped)
{
    int checked = 0;
    for (const DecoderCase &c : decoderCases()) {
        const bool beyond = std::any_of(c.pixels.begin(), c.pixels.end(), [](const LinearRgb &p) {
            return std::max({std::abs(p.r), std::abs(p.g), std::abs(p.b)}) > 65504.0f;
        });
        if (!beyond)
            continue;
        SCOPED_TRACE(c.what);
        ++checked;
        PixelUpload upload;
        ASSERT_TRUE(loadImageFile(fileWith(c.fileName, c.bytes(dir.path())), upload));
        ASSERT_EQ(upload.type, unsigned{IL_FLOAT});
        std::vector<float> samples(static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) / sizeof(float));
        std::memcpy(samples.data(), upload.pixels, samples.size() * sizeof(float));
        const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_EQ(*highest, 65504.0f);
        const bool negative = std::any_of(c.pixels.begin(), c.pixels.end(), [](const LinearRgb &p) {
            return std::min({p.r, p.g, p.b}) < -65504.0f;
        });
        if (negative)
            EXPECT_EQ(*lowest, -65504.0f);
        else
            EXPECT_GE(*lowest, 0.0f);
    }
    // Radiance, float TIFF and the OpenEXR files hold such values.
    EXPECT_GE(checked, 3);
}

} // namespace
