/*
 * Puts into words why a file cannot be read, asking about its name, existence, kind and permission
 * in turn. The first check that fails gives the answer, and system errors share one table of
 * texts.
 */
#include "UnreadableReason.h"

#include "DecodeProtocol.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString errorText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("it does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

QString unreadableReason(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (!isOpenableFileName(name))
        return errorText(ENOENT);
    // stat follows symbolic links, so a link whose target is gone is reported as not existing.
    struct stat status {};
    if (stat(name.constData(), &status) != 0)
        return errorText(errno);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (access(name.constData(), R_OK) != 0)
        return errorText(errno);
    // Readable by now: it was replaced, or the file system refused the decoder only.
    return QStringLiteral("it could not be opened");
}
