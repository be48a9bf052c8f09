#include "ValueFormat.h"

#include <charconv>

QString formatScaleValue(float fValue)
{
    // Large enough for the widest float in fixed notation: sign, 39 integer
    // digits, the point and two decimals.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(
        buffer, buffer + sizeof buffer, static_cast<double>(fValue), std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}
