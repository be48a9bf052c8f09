/*
 * Makes a named pipe beside an image file and keeps it open, so that a decoder reading from it
 * stays blocked until the pipe is closed. Who is blocked is found from outside, by searching /proc
 * for child processes that have the pipe open.
 */
#include "HeldDecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


HeldDecode::HeldDecode(const QString &fileName) : path(fileName + QStringLiteral(".hold"))
{
    const QByteArray name = QFile::encodeName(path);
    // Read and write: the pipe then has a writer from the start, and opening
    // it never blocks on either side.
    if (mkfifo(name.constData(), 0600) == 0)
        fd = open(name.constData(), O_RDWR | O_CLOEXEC);
}

HeldDecode::~HeldDecode()
{
    release();
    QFile::remove(path);
}

void HeldDecode::release()
{
    if (fd >= 0)
        close(fd);
    // Makes a second call harmless: the destructor releases again after an explicit release.
    fd = -1;
}

std::set<long> HeldDecode::waiters() const
{
    std::set<long> found;
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "PID (NAME) STATE PPID ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        // Counting from the last bracket, "12 (a b) S 40" splits into "S" and "40", so index 1 is
        // the parent's pid.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 2 || after[1] != self.toLatin1())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &link : fds.entryInfoList(QDir::Files | QDir::System))
            if (link.symLinkTarget() == target)
                found.insert(pid.toLong());
    }
    return found;
}

QString HeldDecode::decoderPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("held_decoder"));
}
