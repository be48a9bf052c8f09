#include "NaturalOrder.h"

namespace {

// Only '0' to '9': a digit of another script has no agreed value here, and
// counting it a digit while only the ASCII '0' is dropped as a leading zero
// made three names compare in a cycle, which no sort can take.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end of the run of digits that starts at `from`.
int digitsEnd(const QString &s, int from)
{
    while (from < s.size() && isAsciiDigit(s[from]))
        ++from;
    return from;
}

// Two runs of digits by their number, however long: leading zeros aside,
// the longer run is the larger number.
int compareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int naturalCompare(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            const int iEnd = digitsEnd(a, i);
            const int jEnd = digitsEnd(b, j);
            const int numbers = compareNumbers(QStringView(a).mid(i, iEnd - i), QStringView(b).mid(j, jEnd - j));
            if (numbers != 0)
                return numbers;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b);
}
