// The error figures of a picture against its reference, on small pairs made
// here, checked against the formulas: over n texels of which one differs by
// d, the mean error is d / n, the mean absolute error |d| / n, the RMSE
// |d| / sqrt(n) and the PSNR -20 log10(RMSE).
#include "CompareFigures.h"
#include "HalfValue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float code10(int code)
{
    return float(code) / 1023.0f;
}

// A picture of halves, every texel `fill` until changed.
struct Picture {
    int width;
    int height;
    std::vector<Half> texels;

    Picture(int w, int h, const float (&fill)[4]) : width(w), height(h), texels(std::size_t(w) * h * 4)
    {
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = halfFromFloat(fill[i % 4]);
    }
    Picture &set(int x, int y, int channel, float value)
    {
        texels[(std::size_t(y) * width + x) * 4 + channel] = halfFromFloat(value);
        return *this;
    }
    float at(int x, int y, int channel) const { return halfValue(texels[(std::size_t(y) * width + x) * 4 + channel]); }
    RgbaHalves halves() const { return {width, height, texels.data()}; }
};

const float kGrey[4] = {code10(300), code10(300), code10(300), 1.0f};

struct Expected {
    double meanError = 0;
    double meanAbsoluteError = 0;
    double rmse = 0;
    double maxAbsoluteError = 0;
    int maxX = 0;
    int maxY = 0;
    std::uint64_t counted = 0;
    std::uint64_t nan = 0;
    std::uint64_t infinite = 0;
};

Expected equal(std::uint64_t n, int firstX = 0, int firstY = 0)
{
    Expected e;
    e.counted = n;
    e.maxX = firstX;
    e.maxY = firstY;
    return e;
}

// One of n texels off by d = A - B, at (x, y).
Expected oneOff(std::uint64_t n, double d, int x, int y)
{
    Expected e = equal(n, x, y);
    e.meanError = d / double(n);
    e.meanAbsoluteError = std::fabs(d) / double(n);
    e.rmse = std::fabs(d) / std::sqrt(double(n));
    e.maxAbsoluteError = std::fabs(d);
    return e;
}

struct Case {
    const char *name;
    std::function<Picture()> picture;
    std::function<Picture()> reference;
    std::optional<TexelRect> region;
    int width;
    int height;
    // Worked out from the pictures as made, through their halves.
    std::function<std::vector<Expected>(const Picture &a, const Picture &b)> channels;
    std::uint64_t differing10;
    std::uint64_t differing8;
};

std::vector<Case> cases()
{
    const auto grey = [] { return Picture(4, 3, kGrey); };
    const auto offBy8 = [] { return Picture(4, 3, kGrey).set(3, 2, 1, code10(308)); };
    return {
        {"one texel off by one 10-bit code", grey, [] { return Picture(4, 3, kGrey).set(2, 1, 0, code10(301)); },
         std::nullopt, 4, 3,
         [](const Picture &a, const Picture &b) {
             return std::vector<Expected>{oneOff(12, a.at(2, 1, 0) - b.at(2, 1, 0), 2, 1), equal(12), equal(12),
                                          equal(12)};
         },
         1, 0},
        {"one texel off by eight 10-bit codes", grey, offBy8, std::nullopt, 4, 3,
         [](const Picture &a, const Picture &b) {
             return std::vector<Expected>{equal(12), oneOff(12, a.at(3, 2, 1) - b.at(3, 2, 1), 3, 2), equal(12),
                                          equal(12)};
         },
         1, 1},
        // Wider and shorter: rows of other lengths, and what lies outside
        // the overlap (all white here) counts for nothing.
        {"a reference of another size", grey,
         [] {
             Picture b(6, 2, kGrey);
             for (int y = 0; y < 2; ++y)
                 for (int x = 4; x < 6; ++x)
                     for (int c = 0; c < 3; ++c)
                         b.set(x, y, c, 1.0f);
             return b.set(3, 1, 2, code10(301));
         },
         std::nullopt, 4, 2,
         [](const Picture &a, const Picture &b) {
             return std::vector<Expected>{equal(8), equal(8), oneOff(8, a.at(3, 1, 2) - b.at(3, 1, 2), 3, 1),
                                          equal(8)};
         },
         1, 0},
        // Alpha has its figures, but no pane draws it as a code.
        {"an alpha difference", grey, [] { return Picture(4, 3, kGrey).set(1, 0, 3, 0.5f); }, std::nullopt, 4, 3,
         [](const Picture &, const Picture &) {
             return std::vector<Expected>{equal(12), equal(12), equal(12), oneOff(12, 0.5, 1, 0)};
         },
         0, 0},
        // Left out of the means, the largest error is the first counted
        // one's; the panes draw NaN as 0 and +infinity as 1, both codes
        // other than 300.
        {"NaN and infinity in one", [] { return Picture(4, 3, kGrey).set(0, 0, 0, kNan).set(1, 0, 1, kInf); }, grey,
         std::nullopt, 4, 3,
         [](const Picture &, const Picture &) {
             Expected red = equal(11, 1, 0);
             red.nan = 1;
             Expected green = equal(11);
             green.infinite = 1;
             return std::vector<Expected>{red, green, equal(12), equal(12)};
         },
         2, 2},
        // Cut to the overlap: columns 2-3, rows 1-2, which hold the texel
        // off by eight.
        {"a region reaching past the overlap", grey, offBy8, TexelRect{2, 1, 5, 5}, 4, 3,
         [](const Picture &a, const Picture &b) {
             return std::vector<Expected>{equal(4, 2, 1), oneOff(4, a.at(3, 2, 1) - b.at(3, 2, 1), 3, 2),
                                          equal(4, 2, 1), equal(4, 2, 1)};
         },
         1, 1},
        {"a region beside the difference", grey, offBy8, TexelRect{0, 0, 3, 3}, 4, 3,
         [](const Picture &, const Picture &) {
             return std::vector<Expected>{equal(9), equal(9), equal(9), equal(9)};
         },
         0, 0},
    };
}

class Figures : public ::testing::TestWithParam<Case> {};

TEST_P(Figures, FollowTheFormulas)
{
    const Case &c = GetParam();
    const Picture a = c.picture();
    const Picture b = c.reference();
    const CompareFigures figures = compareFigures(a.halves(), b.halves(), c.region);
    EXPECT_EQ(figures.width, c.width);
    EXPECT_EQ(figures.height, c.height);
    EXPECT_EQ(figures.referenceWidth, b.width);
    EXPECT_EQ(figures.referenceHeight, b.height);
    EXPECT_EQ(figures.differing10Bit, c.differing10);
    EXPECT_EQ(figures.differing8Bit, c.differing8);
    const std::vector<Expected> expected = c.channels(a, b);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const ChannelFigures &got = figures.channels[ch];
        const Expected &want = expected[std::size_t(ch)];
        EXPECT_EQ(got.counted, want.counted);
        EXPECT_EQ(got.nan, want.nan);
        EXPECT_EQ(got.infinite, want.infinite);
        EXPECT_NEAR(got.meanError, want.meanError, 1e-12);
        EXPECT_NEAR(got.meanAbsoluteError, want.meanAbsoluteError, 1e-12);
        EXPECT_NEAR(got.rmse, want.rmse, 1e-12);
        EXPECT_EQ(got.maxAbsoluteError, want.maxAbsoluteError);
        EXPECT_EQ(got.maxX, want.maxX);
        EXPECT_EQ(got.maxY, want.maxY);
        if (want.rmse == 0)
            EXPECT_EQ(got.psnr, std::numeric_limits<double>::infinity());
        else
            EXPECT_NEAR(got.psnr, -20.0 * std::log10(want.rmse), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, Figures, ::testing::ValuesIn(cases()), [](const auto &pair) {
    std::string name;
    for (const char *p = pair.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Figures, LargestErrorIsWhereItFirstOccursRowByRow)
{
    // The same largest error at (3, 0), (1, 1) and (0, 2); a smaller one before them.
    Picture a(4, 3, kGrey);
    a.set(3, 0, 0, code10(308)).set(1, 1, 0, code10(308)).set(0, 2, 0, code10(308)).set(0, 0, 0, code10(301));
    const CompareFigures figures = compareFigures(a.halves(), Picture(4, 3, kGrey).halves());
    EXPECT_EQ(figures.channels[0].maxX, 3);
    EXPECT_EQ(figures.channels[0].maxY, 0);
    EXPECT_EQ(figures.differing10Bit, 4u);
}

TEST(Figures, ARegionOutsideTheOverlapCountsNothing)
{
    const Picture a(4, 3, kGrey);
    const CompareFigures figures = compareFigures(a.halves(), a.halves(), TexelRect{10, 1, 4, 4});
    ASSERT_TRUE(figures.region);
    EXPECT_EQ(figures.region->width, 0);
    for (const ChannelFigures &channel : figures.channels) {
        EXPECT_EQ(channel.counted, 0u);
        EXPECT_TRUE(std::isnan(channel.meanError));
        EXPECT_EQ(channel.maxX, -1);
    }
    EXPECT_FALSE(exceedsThreshold(figures, 0.0));
}

// The pair: the reference brighter in red by one 10-bit code in its
// left half and by eight in its right half. 1/1023 and 8/1023 round to halves
// within 1e-9 of them, so the text is the one worked out from the codes.
TEST(FiguresText, IsTheReportOfTheEightAndOneCodePair)
{
    const float base[4] = {0.0f, 0.5f, 0.25f, 1.0f};
    Picture a(64, 64, base);
    Picture b(64, 64, base);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.set(x, y, 0, code10(x < 32 ? 1 : 8));
    const CompareFigures figures = compareFigures(a.halves(), b.halves());
    EXPECT_EQ(compareFiguresText(figures),
              "size 64 64 reference 64 64\n"
              "R mean-error -0.004399 mean-absolute-error 0.004399 rmse 0.005573 psnr 45.08 max-absolute-error "
              "0.007820 at 32 0\n"
              "G mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error "
              "0.000000 at 0 0\n"
              "B mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error "
              "0.000000 at 0 0\n"
              "A mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf max-absolute-error "
              "0.000000 at 0 0\n"
              "texels-differing-10-bit 4096\n"
              "texels-differing-8-bit 2048\n");
    EXPECT_TRUE(exceedsThreshold(figures, 0.0078));
    EXPECT_FALSE(exceedsThreshold(figures, 0.0079));
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text ends in a newline";
    return lines;
}

TEST(FiguresText, NamesARegionAndNonFiniteComponentsWhereThereAreAny)
{
    // Red NaN in the whole region but for one texel, green infinite once;
    // blue below the reference by the smallest half at one texel, a mean
    // that rounds to a six-decimal zero from below.
    Picture a(8, 2, kGrey);
    Picture b(8, 2, kGrey);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            if (x != 5 || y != 1)
                a.set(x, y, 0, kNan);
    a.set(2, 0, 1, -kInf);
    a.set(0, 0, 2, 0.0f);
    b.set(0, 0, 2, std::ldexp(1.0f, -24));
    const std::vector<std::string> lines = linesOf(compareFiguresText(compareFigures(a.halves(), b.halves(), TexelRect{0, 0, 8, 2})));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "size 8 2 reference 8 2");
    EXPECT_EQ(lines[1], "region 0 0 8 2");
    EXPECT_EQ(lines[2], "R mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf "
                        "max-absolute-error 0.000000 at 5 1 nan 15");
    EXPECT_EQ(lines[3], "G mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf "
                        "max-absolute-error 0.000000 at 0 0 infinite 1");
    // The RMSE is 2^-24 / sqrt(16) = 2^-26.
    EXPECT_EQ(lines[4], "B mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr 156.54 "
                        "max-absolute-error 0.000000 at 0 0");
    EXPECT_EQ(lines[5], "A mean-error 0.000000 mean-absolute-error 0.000000 rmse 0.000000 psnr inf "
                        "max-absolute-error 0.000000 at 0 0");
    EXPECT_EQ(lines[6], "texels-differing-10-bit 15");
    EXPECT_EQ(lines[7], "texels-differing-8-bit 15");
}

TEST(FiguresText, AChannelWithNothingFiniteHasNoFigures)
{
    const float nan[4] = {kNan, 0.5f, 0.5f, 1.0f};
    const Picture a(2, 1, nan);
    const std::vector<std::string> lines = linesOf(compareFiguresText(compareFigures(a.halves(), Picture(2, 1, kGrey).halves())));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "R mean-error nan mean-absolute-error nan rmse nan psnr nan max-absolute-error nan at - - nan 2");
}

} // namespace
