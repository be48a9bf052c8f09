/*
 * Turns the record of a failed open into text for the user. The reason is chosen first by the
 * graphics memory flag, then by the decoder's outcome, and a refused picture gets its wording from
 * its size and the driver's limit. The full message puts the file's name in front of that same
 * reason.
 */
#include "OpenFailureMessage.h"

#include <QDir>

namespace {

// Picks one of three wordings. With a limit of 16384, a 20000 x 100 picture is told its side is
// too long, while a refused 16000 x 16000 one is told that the driver cannot hold that much.
QString tooLarge(const OpenFailure &failure)
{
    const QString size = QStringLiteral("%1 x %2").arg(failure.picture.width).arg(failure.picture.height);
    // Both places carry the same number, so one argument fills them.
    const QString most = QStringLiteral("%1 x %1").arg(failure.maxTextureSize);
    const bool sideTooLong =
        failure.picture.width > failure.maxTextureSize || failure.picture.height > failure.maxTextureSize;
    // This test must come before the side test is used: against a limit of 0 any real picture
    // would count as too long, and the text would name a limit of 0 x 0.
    if (failure.maxTextureSize <= 0)
        return QStringLiteral("The graphics driver cannot take a picture of %1 pixels.").arg(size);
    if (sideTooLong)
        return QStringLiteral("The picture is too large for this graphics driver: it is %1 pixels, "
                              "and the driver takes at most %2.")
            .arg(size, most);
    // Within the longest side, but more than the driver will hold at once.
    return QStringLiteral("The picture is too large for this graphics driver: it is %1 pixels, "
                          "and the driver cannot hold that much even though it takes sides of up to %2.")
        .arg(size, most);
}

} // namespace

QString openFailureReason(const OpenFailure &failure)
{
    // Must be asked before the outcome: here the decode itself succeeded, and Loaded alone would
    // give an empty reason.
    if (failure.graphicsMemory)
        return QStringLiteral("There is not enough graphics memory for this picture.");
    switch (failure.outcome) {
    case DecodeOutcome::Loaded:
        break;
    case DecodeOutcome::Undecodable:
        return QStringLiteral("It is not an image this program can decode.");
    case DecodeOutcome::Crashed:
        return QStringLiteral("The file is damaged: the decoder crashed on it.");
    case DecodeOutcome::TimedOut:
        return QStringLiteral("Decoding took longer than the limit of %1 %2 "
                              "(CORVANE_DECODE_TIME_LIMIT) and was stopped.")
            .arg(failure.limits.timeSeconds)
            .arg(failure.limits.timeSeconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
    case DecodeOutcome::OutOfMemory:
        // At 0 there is no figure to name, so the text leaves out the limit and its variable.
        if (failure.limits.memoryMiB == 0)
            return QStringLiteral("Decoding needed more memory than there is.");
        return QStringLiteral("Decoding needed more memory than the limit of %1 MiB "
                              "(CORVANE_DECODE_MEMORY_LIMIT).")
            .arg(failure.limits.memoryMiB);
    case DecodeOutcome::Refused:
        return tooLarge(failure);
    case DecodeOutcome::Unreadable:
        return QStringLiteral("The file cannot be read: %1.").arg(failure.unreadableReason);
    case DecodeOutcome::Unavailable:
        return QStringLiteral("The decoding program could not be run, or it gave back no usable picture.");
    }
    // Reached for Loaded, which has no failure to explain.
    return QString();
}

QString openFailureMessage(const QString &fileName, const OpenFailure &failure)
{
    // Both arguments go in with one call, so a file name that itself contains %2 is not filled in
    // with the reason.
    return QStringLiteral("Could not open \u201c%1\u201d.\n\n%2")
        .arg(QDir::toNativeSeparators(fileName), openFailureReason(failure));
}
