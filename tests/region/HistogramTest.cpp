// The histogram of each pane's codes in View > Statistics..., on the Full
// Ramp at zoom 1: every 10-bit code once per column, every 8-bit code on the
// right.
#include "HistogramPlot.h"
#include "MainWindowFixture.h"
#include "OpenStatistics.h"
#include "TestDisplay.h"
#include "TestPattern.h"

#include <QComboBox>

#include <numeric>

namespace {

class Histogram : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // Room for the ramp's 1024 columns at zoom 1 in each pane.
        window->resize(2300, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return left->deviceSize().width() >= 1030; }, 10000));
        window->showPattern(fullRamp());
        window->runCommand(ViewerCommand::ZoomOne);
        ASSERT_NO_FATAL_FAILURE(openStatistics(*window, statistics));
        leftPlot = statistics->findChild<HistogramPlot *>("LeftHistogram");
        rightPlot = statistics->findChild<HistogramPlot *>("RightHistogram");
        ASSERT_TRUE(leftPlot && rightPlot);
    }

    static std::uint64_t total(const std::vector<std::uint64_t> &bins)
    {
        return std::accumulate(bins.begin(), bins.end(), std::uint64_t(0));
    }

    StatisticsWindow *statistics = nullptr;
    HistogramPlot *leftPlot = nullptr;
    HistogramPlot *rightPlot = nullptr;
};

TEST_F(Histogram, TheFullRampFillsEveryBinOfBothPanes)
{
    const std::uint64_t pixels = 1024 * 128;
    ASSERT_EQ(total(leftPlot->bins()), pixels);
    const bool tenBits = testDisplayDepth() == 30;
    ASSERT_EQ(leftPlot->bins().size(), tenBits ? 1024u : 256u);
    if (tenBits) {
        for (std::size_t code = 0; code < 1024; ++code)
            ASSERT_EQ(leftPlot->bins()[code], 128u) << "code " << code << ": one column of 128 rows";
    }
    ASSERT_EQ(rightPlot->bins().size(), 256u);
    EXPECT_EQ(total(rightPlot->bins()), pixels);
    for (std::size_t code = 0; code < 256; ++code) {
        // Four columns a code, give or take one where 1023 / 255 rounds.
        EXPECT_GE(rightPlot->bins()[code], 2u * 128) << "code " << code;
        EXPECT_LE(rightPlot->bins()[code], 5u * 128) << "code " << code;
    }

    // A grey ramp's luminance is its green, bin for bin.
    auto *channel = statistics->findChild<QComboBox *>("HistogramChannel");
    ASSERT_TRUE(channel);
    channel->setCurrentIndex(1);
    const std::vector<std::uint64_t> green = leftPlot->bins();
    channel->setCurrentIndex(3);
    EXPECT_EQ(leftPlot->bins(), green);

    const QStringList csv = statistics->histogramCsvText().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(csv.size(), 1 + qsizetype(leftPlot->bins().size()) + 256);
    EXPECT_EQ(csv.value(0), "pane,code,count");
    EXPECT_EQ(csv.value(1), tenBits ? "left,0,128" : QString("left,0,%1").arg(leftPlot->bins()[0]));
    EXPECT_EQ(csv.value(csv.size() - 1), QString("right,255,%1").arg(rightPlot->bins()[255]));
}

} // namespace
