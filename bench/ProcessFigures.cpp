/*
 * Takes memory, descriptor and child counts from /proc afresh at each call, and ends child
 * programs. A process whose statm cannot be opened or parsed reads as 0 MiB, so its size has to be
 * read while it still runs.
 */
#include "ProcessFigures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <cstdio>

double residentMiB()
{
    return residentMiBOf(getpid());
}

double residentMiBOf(pid_t pid)
{
    long pages = 0;
    long resident = 0;
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/statm";
    if (FILE *statm = std::fopen(path.constData(), "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // statm counts pages, not bytes: 2560 resident pages of 4096 bytes give 10 MiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

int openDescriptors()
{
    // The listing's own descriptor is closed again before the count returns.
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

int childProcesses()
{
    const pid_t self = getpid();
    int children = 0;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        entry.toInt(&isProcess);
        QFile stat("/proc/" + entry + "/stat");
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        // Cutting after the last bracket keeps the name out of the split: "7 (a) b) S 42 1" leaves
        // "S", "42", "1", so the parent is field 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self)
            ++children;
    }
    return children;
}

void stopChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        // Waits without a limit, so the child is reaped before this returns.
        child.waitForFinished(-1);
    }
}
