#include "DecoderLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString decoderProgramPath()
{
    const QDir viewerDir(QCoreApplication::applicationDirPath());
    const QString beside = viewerDir.filePath(QStringLiteral("corvane-decode"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Relative to the viewer, so that the prefix can move as a whole.
    return QDir::cleanPath(viewerDir.filePath(QStringLiteral(CORVANE_DECODER_FROM_VIEWER "/corvane-decode")));
}
