#pragma once

#include <QString>

// File names as people count: runs of the digits 0 to 9 compare by their number, so
// "a2" comes before "a10", and letters compare without regard to case, so
// "a10" comes before "B1". Names equal in that sense compare as plain text,
// so that the order is total (a strict weak ordering, as sorting needs).
// Negative, zero or positive, like strcmp.
int naturalCompare(const QString &a, const QString &b);

inline bool naturalLess(const QString &a, const QString &b)
{
    return naturalCompare(a, b) < 0;
}
