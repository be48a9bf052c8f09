#include "CompareReport.h"

#include "CompareFigures.h"
#include "DecoderLocation.h"
#include "IsolatedDecode.h"
#include "OpenFailureMessage.h"
#include "UnreadableReason.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// False, with the reason the viewer would give on standard error, when the
// file does not decode.
bool decode(WarmDecoder &decoder, const QString &fileName, DecodedImage &image)
{
    OpenFailure failure;
    // Offered a picture too large to decode, it learns the size the reason names.
    failure.outcome = decoder.decode(fileName, image, {}, [&failure](const ImageShape &shape) {
        failure.picture = shape;
        return true;
    });
    if (failure.outcome == DecodeOutcome::Loaded)
        return true;
    failure.limits = DecodeLimits::fromEnvironment();
    if (failure.outcome == DecodeOutcome::Unreadable)
        failure.unreadableReason = unreadableReason(fileName);
    const QString line = QStringLiteral("%1: %2: %3\n")
                             .arg(QCoreApplication::applicationName(), QDir::toNativeSeparators(fileName),
                                  openFailureReason(failure));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    return false;
}

RgbaHalves halvesOf(const DecodedImage &image)
{
    // Every sound result is RGBA halves: the adoption takes no other layout.
    const PixelUpload &upload = image.upload();
    return RgbaHalves{upload.width, upload.height, static_cast<const Half *>(upload.pixels)};
}

} // namespace

int runCompareReport(const QString &picture, const QString &reference, double threshold)
{
    WarmDecoder decoder(decoderProgramPath());
    DecodedImage pictureImage;
    DecodedImage referenceImage;
    if (!decode(decoder, picture, pictureImage) || !decode(decoder, reference, referenceImage))
        return 2;
    const CompareFigures figures = compareFigures(halvesOf(pictureImage), halvesOf(referenceImage));
    std::fputs(compareFiguresText(figures).c_str(), stdout);
    return exceedsThreshold(figures, threshold) ? 1 : 0;
}
