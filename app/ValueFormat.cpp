#include "ValueFormat.h"

#include <charconv>

QString formatFixed(double value, int decimals)
{
    // Large enough for the widest double in fixed notation with a few
    // decimals: sign, 309 integer digits, the point and the decimals.
    char buffer[340];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString formatScaleValue(float fValue)
{
    return formatFixed(static_cast<double>(fValue), 2);
}
