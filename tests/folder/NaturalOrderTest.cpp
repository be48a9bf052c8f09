// Natural order must be an ordering a sort can take: never a < a, never both
// a < b and b < a, and a < b < c always gives a < c, whatever the names hold.
#include "NaturalOrder.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Every pair and every triple of `names`, each failure named.
void expectStrictWeakOrdering(const QStringList &names)
{
    for (const QString &a : names) {
        ASSERT_EQ(naturalCompare(a, a), 0) << a.toStdString();
        for (const QString &b : names) {
            const int ab = naturalCompare(a, b);
            ASSERT_EQ(sign(ab), -sign(naturalCompare(b, a))) << a.toStdString() << " / " << b.toStdString();
            // Names equal as numbers and letters still differ as text.
            ASSERT_EQ(ab == 0, a == b) << a.toStdString() << " / " << b.toStdString();
            if (ab >= 0)
                continue;
            for (const QString &c : names) {
                if (naturalLess(b, c)) {
                    ASSERT_TRUE(naturalLess(a, c))
                        << a.toStdString() << " < " << b.toStdString() << " < " << c.toStdString();
                }
            }
        }
    }
}

TEST(NaturalOrder, IsAStrictWeakOrderingOverNamesWithDigitsOfEveryScript)
{
    // ASCII digits and letters of both cases beside digits of other scripts:
    // Arabic-Indic five, extended Arabic-Indic three, a fullwidth zero and a
    // mathematical zero outside the BMP (two UTF-16 units).
    const QStringList pieces = {"0",         "1",         "9",         "00",        "a",
                                "B",         "b",         "z",         ".",         " ",
                                "\u0665",    "\u06F3",    "\uFF10",    "\U0001D7D8", "10"};
    std::mt19937 random(34);
    std::uniform_int_distribution<int> length(0, 5);
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1);
    QStringList names;
    while (names.size() < 90) {
        QString name;
        for (int n = length(random); n > 0; --n)
            name += pieces[piece(random)];
        if (!names.contains(name))
            names << name;
    }
    expectStrictWeakOrdering(names);
}

// Counted as digits, the Arabic-Indic five made these three a cycle:
// "0٥z" < "٥a" < "b" < "0٥z".
TEST(NaturalOrder, DigitsOfOtherScriptsCompareAsCharacters)
{
    expectStrictWeakOrdering({QString::fromUtf8("0\u0665z"), QString::fromUtf8("\u0665a"), "b"});
    // A leading ASCII zero still goes, and the other script's five is no number.
    EXPECT_LT(naturalCompare(QString::fromUtf8("0\u0665z"), "b"), 0);
    EXPECT_LT(naturalCompare("a10", QString::fromUtf8("a\u0662")), 0);
    EXPECT_LT(naturalCompare("a2", "a10"), 0);
}

} // namespace
