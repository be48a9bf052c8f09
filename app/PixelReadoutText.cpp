#include "PixelReadoutText.h"

#include "NormalisedCode.h"
#include "PixelLayout.h"
#include "ValueFormat.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// The bits of an unsigned integer sample type, 0 for any other type.
int unsignedSampleBits(unsigned type)
{
    switch (type) {
    case Pixels::kTypeUnsignedByte:
        return 8;
    case Pixels::kTypeUnsignedShort:
        return 16;
    case Pixels::kTypeUnsignedInt:
        return 32;
    default:
        return 0;
    }
}

// NaN whatever its sign bit, and the infinities by their sign.
QString fileValue(float v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0.0f ? QStringLiteral("inf") : QStringLiteral("-inf");
    return formatFixed(v == 0.0f ? 0.0 : double(v), 4);
}

QString fileValues(const std::array<float, 4> &value)
{
    QStringList parts;
    for (float v : value)
        parts << fileValue(v);
    return parts.join(' ');
}

// The file's own codes where the texture's half names one code alone; where
// several codes round to the same half, the nearest, marked "~".
QString fileCodes(const std::array<float, 4> &value, unsigned sourceType)
{
    const int bits = unsignedSampleBits(sourceType);
    // Signed and floating-point samples have no unsigned code to name, so the status line shows
    // their values alone.
    if (bits == 0)
        return {};
    QStringList parts;
    for (float v : value) {
        const std::optional<std::uint32_t> code = codeBehindHalf(v, bits);
        // A half keeps 11 significant bits. Every 8-bit code therefore has a half of its own,
        // while just below 1.0 the halves lie 1/2048 apart and about 32 codes of 16 bits share
        // one.
        parts << (code ? QString::number(*code) : QStringLiteral("~") + QString::number(nearestCode(v, bits)));
    }
    return QStringLiteral(" (%1-bit %2)").arg(bits).arg(parts.join(' '));
}

QString paneCodes(const PaneCodes &read)
{
    // No codes means the pane does not show the texel; this must come before front(), which needs
    // an element.
    if (read.codes.empty())
        return QStringLiteral("- - -");
    const PaneCode &c = read.codes.front();
    return QStringLiteral("%1 %2 %3").arg(c.r).arg(c.g).arg(c.b);
}

QString paneStatus(const char *name, const PaneCodes &read)
{
    // Without codes the bit depth is left out too.
    if (read.codes.empty())
        return QStringLiteral("%1 - - -").arg(QLatin1String(name));
    return QStringLiteral("%1 %2-bit %3").arg(QLatin1String(name)).arg(read.bits).arg(paneCodes(read));
}

// Gives a line such as "red 256 codes, 0 to 255"; the range is that of the codes found, not of the
// bit depth.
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
    // With nothing counted, a lowest and a highest code would mean nothing, so the channel lines
    // are dropped.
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

QString readoutText(const PixelReading &reading)
{
    if (!reading.bOverPane)
        return {};
    if (!reading.texel)
        return QStringLiteral("outside the picture");
    QString text = QStringLiteral("texel %1 %2   ").arg(reading.texel->x).arg(reading.texel->y)
                 + paneStatus("left", reading.left) + QStringLiteral("   ") + paneStatus("right", reading.right);
    if (reading.file)
        text += QStringLiteral("\nfile ") + fileValues(*reading.file)
              + (reading.reference ? QStringLiteral("   ref ") + fileValues(*reading.reference)
                                   : fileCodes(*reading.file, reading.sourceType));
    if (reading.file && reading.reference && comparesValues(reading.compareMode))
        text += QStringLiteral("   %1 ").arg(QLatin1String(compareModeName(reading.compareMode)))
              + fileValues(comparedValue(reading.compareMode, *reading.file, *reading.reference));
    return text;
}

std::vector<PixelReading> widestReadings()
{
    PixelReading reading;
    reading.bOverPane = true;
    // Five digits: a picture must fit the driver's largest texture, which
    // no current driver makes wider than 32768 texels (the decoder's own
    // readers stop there too; DevIL's results are bounded by the driver).
    reading.texel = TexelPosition{32767, 32767};
    reading.left.bits = 10;
    reading.left.codes = {{1023, 1023, 1023}};
    reading.right.bits = 8;
    reading.right.codes = {{255, 255, 255}};
    // The most negative half takes the most characters as a value; a 32-bit
    // file's codes, which no half names exactly, the most as codes.
    PixelReading floats = reading;
    floats.file = std::array<float, 4>{-65504.0f, -65504.0f, -65504.0f, -65504.0f};
    floats.sourceType = Pixels::kTypeFloat;
    PixelReading codes = reading;
    codes.file = std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    codes.sourceType = Pixels::kTypeUnsignedInt;
    return {floats, codes};
}

QString pixelValuesText(const PixelReading &reading)
{
    if (!reading.texel)
        return {};
    QString text = QStringLiteral("texel %1 %2\n").arg(reading.texel->x).arg(reading.texel->y);
    text += QStringLiteral("file %1\n").arg(reading.file ? fileValues(*reading.file) : QStringLiteral("- - - -"));
    if (reading.reference)
        text += QStringLiteral("ref %1\n").arg(fileValues(*reading.reference));
    text += QStringLiteral("left %1\n").arg(paneCodes(reading.left));
    text += QStringLiteral("right %1\n").arg(paneCodes(reading.right));
    return text;
}

QString paneLevelsText(const PaneLevels &left, const PaneLevels &right)
{
    return paneLevels("left", left) + QStringLiteral("\n") + paneLevels("right", right);
}
