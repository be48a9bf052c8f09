#include "DecoderLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The program's own folder as the kernel names it, which needs no toolkit
// object: the decoder for a file given on the command line starts before it.
QString decoderProgramPath()
{
    const QDir viewerDir(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
    const QString beside = viewerDir.filePath(QStringLiteral("corvane-decode"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Relative to the viewer, so that the prefix can move as a whole.
    return QDir::cleanPath(viewerDir.filePath(QStringLiteral(CORVANE_DECODER_FROM_VIEWER "/corvane-decode")));
}
