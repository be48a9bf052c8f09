/*
 * A 20 ms timer in the creating thread's event loop lists /proc, picks out this process's own
 * corvane-decode children and sends them SIGSEGV, so nothing is hit while that loop is not
 * running.
 */
#include "DecoderKiller.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The parent and the name of a process, from /proc/PID/stat: "PID (NAME) STATE PPID ...".
bool childDecoder(const QString &pid)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QByteArray name = line.mid(open + 1, close - open - 1);
    // Skipping ") " leaves the state at index 0 and the parent at index 1: "7 (corvane-decode) S 5
    // ..." gives "S" and "5".
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    return name == "corvane-decode" && rest.size() > 1 && rest.at(1).toLongLong() == getpid();
}

} // namespace

DecoderKiller::DecoderKiller()
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void DecoderKiller::poll()
{
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids)
        if (childDecoder(pid) && kill(pid.toInt(), SIGSEGV) == 0)
            ++killed_;
}
