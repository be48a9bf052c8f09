#include "PixelReadoutText.h"

#include "ValueFormat.h"

#include <QStringList>

#include <cmath>

namespace {

// The bits of an unsigned integer sample type, 0 for any other type.
int unsignedSampleBits(unsigned type)
{
    // GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT and GL_UNSIGNED_INT.
    switch (type) {
    case 0x1401:
        return 8;
    case 0x1403:
        return 16;
    case 0x1405:
        return 32;
    default:
        return 0;
    }
}

// A half float holds 11 significant bits: codes of up to 11 bits come back
// exactly from the value the texture holds; deeper codes only to within a few.
constexpr int kExactCodeBits = 11;

QString fileValues(const std::array<float, 4> &value)
{
    QStringList parts;
    for (float v : value)
        parts << formatFixed(v == 0.0f ? 0.0 : double(v), 4);
    return parts.join(' ');
}

QString fileCodes(const std::array<float, 4> &value, unsigned sourceType)
{
    const int bits = unsignedSampleBits(sourceType);
    if (bits == 0)
        return {};
    const double max = std::ldexp(1.0, bits) - 1.0;
    QStringList parts;
    for (float v : value)
        parts << QString::number(static_cast<qulonglong>(std::lround(std::fmin(std::fmax(double(v), 0.0), 1.0) * max)));
    const QString approximately = bits > kExactCodeBits ? QStringLiteral("about ") : QString();
    return QStringLiteral(" (%1-bit %2%3)").arg(bits).arg(approximately, parts.join(' '));
}

QString paneCodes(const PaneCodes &read)
{
    if (read.codes.empty())
        return QStringLiteral("- - -");
    const PaneCode &c = read.codes.front();
    return QStringLiteral("%1 %2 %3").arg(c.r).arg(c.g).arg(c.b);
}

QString paneStatus(const char *name, const PaneCodes &read)
{
    if (read.codes.empty())
        return QStringLiteral("%1 - - -").arg(QLatin1String(name));
    return QStringLiteral("%1 %2-bit %3").arg(QLatin1String(name)).arg(read.bits).arg(paneCodes(read));
}

QString channelLine(const char *name, const ChannelLevels &levels)
{
    return QStringLiteral("%1 %2 codes, %3 to %4\n")
        .arg(QLatin1String(name))
        .arg(levels.distinct)
        .arg(levels.min)
        .arg(levels.max);
}

QString paneLevels(const char *name, const PaneLevels &levels)
{
    if (levels.pixels == 0)
        return QStringLiteral("%1 pane: no picture pixels to read\n").arg(QLatin1String(name));
    return QStringLiteral("%1 pane, %2-bit, %3 picture pixels read\n")
               .arg(QLatin1String(name))
               .arg(levels.bits)
               .arg(static_cast<qulonglong>(levels.pixels))
        + channelLine("red", levels.channels[0]) + channelLine("green", levels.channels[1])
        + channelLine("blue", levels.channels[2]);
}

} // namespace

QString readoutStatusText(const PixelReading &reading)
{
    if (!reading.bOverPane)
        return {};
    if (!reading.texel)
        return QStringLiteral("outside the picture");
    QString text = QStringLiteral("texel %1 %2").arg(reading.texel->x).arg(reading.texel->y);
    if (reading.file)
        text += QStringLiteral("   file ") + fileValues(*reading.file) + fileCodes(*reading.file, reading.sourceType);
    return text + QStringLiteral("   ") + paneStatus("left", reading.left) + QStringLiteral("   ")
         + paneStatus("right", reading.right);
}

QString pixelValuesText(const PixelReading &reading)
{
    if (!reading.texel)
        return {};
    QString text = QStringLiteral("texel %1 %2\n").arg(reading.texel->x).arg(reading.texel->y);
    text += QStringLiteral("file %1\n").arg(reading.file ? fileValues(*reading.file) : QStringLiteral("- - - -"));
    text += QStringLiteral("left %1\n").arg(paneCodes(reading.left));
    text += QStringLiteral("right %1\n").arg(paneCodes(reading.right));
    return text;
}

QString paneLevelsText(const PaneLevels &left, const PaneLevels &right)
{
    return paneLevels("left", left) + QStringLiteral("\n") + paneLevels("right", right);
}
