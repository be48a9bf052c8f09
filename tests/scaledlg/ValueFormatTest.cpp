// The value labels' number format: printf's "%.2f" as the C locale writes it,
// whatever locale the process runs under.
#include "ProcessLocale.h"
#include "ValueFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string printfFixed2(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

} // namespace

TEST(ValueFormat, WritesTwoDecimalsRoundedFromTheExactFloat)
{
    struct Row
    {
        float value;
        const char *text;
    };
    const Row rows[] = {
        {0.0f, "0.00"},   {2.5f, "2.50"},    {10.0f, "10.00"}, {1.005f, "1.00"},
        {0.9999f, "1.00"}, {9.999f, "10.00"}, {0.0001f, "0.00"}, {0.125f, "0.12"},
        {0.375f, "0.38"}, {0.25f, "0.25"},   {1.0f, "1.00"},   {0.015f, "0.01"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(formatScaleValue(row.value).toStdString(), row.text) << "value " << row.value;
}

// Every value either slider can produce, against the C library itself.
TEST(ValueFormat, MatchesPrintfInTheCLocaleForEverySliderPosition)
{
    ProcessLocale c("C", QLocale::c());
    ASSERT_TRUE(c.isActive());
    for (int n = 0; n <= 10000; ++n) {
        const float scale = static_cast<float>(n / 1000.0f);
        const float threshold = static_cast<float>(n / 10000.0);
        ASSERT_EQ(formatScaleValue(scale).toStdString(), printfFixed2(scale)) << "scale position " << n;
        ASSERT_EQ(formatScaleValue(threshold).toStdString(), printfFixed2(threshold))
            << "threshold position " << n;
    }
}

TEST(ValueFormat, KeepsTheFullStopUnderACommaDecimalLocale)
{
    ProcessLocale german("de_DE.UTF-8", QLocale(QLocale::German));
    ASSERT_TRUE(german.isActive()) << "generate it with: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
    // Proves the locale is really in force: the C library itself now writes a comma.
    ASSERT_EQ(printfFixed2(2.5f), "2,50");

    EXPECT_EQ(formatScaleValue(2.5f), "2.50");
    EXPECT_EQ(formatScaleValue(10.0f), "10.00");
    EXPECT_EQ(formatScaleValue(0.0f), "0.00");
    EXPECT_EQ(formatScaleValue(1.005f), "1.00");
    EXPECT_EQ(formatScaleValue(0.9999f), "1.00");
}
