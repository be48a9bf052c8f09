#pragma once

#include "DecodeProtocol.h"
#include "IsolatedDecode.h"

#include <QString>

// Everything the user is told about a file that did not open.
struct OpenFailure {
    DecodeOutcome outcome = DecodeOutcome::Undecodable;
    ImageShape picture;           // Refused: the decoded picture, if it got that far
    int maxTextureSize = 0;       // Refused: the driver's longest texture side
    DecodeLimits limits;          // TimedOut, OutOfMemory: the limits that were hit
    QString unreadableReason;     // Unreadable: why, in plain words
    bool graphicsMemory = false;  // Loaded, but the upload to the graphics driver failed
};

// The reason alone, in plain words, on one line.
QString openFailureReason(const OpenFailure &failure);

// The text of the warning box: the file's name, then the reason in plain words.
QString openFailureMessage(const QString &fileName, const OpenFailure &failure);
