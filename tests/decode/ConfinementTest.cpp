// The decoder confines itself before it interprets a byte of its file. A
// test decoder confined by the same code tries what a crafted file might make
// a decoder do: each attempt fails, and the viewer reports the file as not
// decoded and keeps its picture. The real decoder shows the filter in place
// while it works.
#include "DecodeFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// A loopback socket that listens: a connection would wait in its backlog.
class LoopbackListener {
public:
    LoopbackListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        if (fd_ >= 0 && bind(fd_, generic, sizeof address) == 0 && listen(fd_, 4) == 0
            && getsockname(fd_, generic, &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    int port() const { return port_; }
    bool hasWaitingConnection() const
    {
        pollfd waiting{fd_, POLLIN, 0};
        return poll(&waiting, 1, 0) == 1;
    }

private:
    int fd_;
    int port_ = 0;
};

struct HostileAct {
    const char *act;
    QByteArray argument;
};

class Confinement : public IsolatedDecode {
protected:
    DecodeOutcome tryAct(const char *confinement, const HostileAct &act)
    {
        return tryHostile(confinement, act.act, act.argument);
    }

    // A file of the user's own, where a crafted file would go looking.
    QByteArray secretUnderHome()
    {
        secret.setFileTemplate(QDir::homePath() + "/.corvane-confinement-XXXXXX");
        EXPECT_TRUE(secret.open());
        secret.write("not for the decoder\n");
        secret.flush();
        return QFile::encodeName(secret.fileName());
    }

    QTemporaryFile secret;
    LoopbackListener listener;
};

// Yama may forbid tracing one's parent whatever the filter says; the control
// then has nothing to show.
bool systemLetsAChildTraceItsParent()
{
    std::ifstream scope("/proc/sys/kernel/yama/ptrace_scope");
    int level = 0;
    if (!(scope >> level))
        return true;
    return level == 0 || (level < 3 && geteuid() == 0);
}

TEST_F(Confinement, EveryHostileActFailsAndThePictureStays)
{
    ASSERT_GT(listener.port(), 0);
    const QByteArray created = QFile::encodeName(dir.filePath("created-by-decoder"));
    const HostileAct acts[] = {
        {"read-file", secretUnderHome()},
        {"create-file", created},
        {"connect", QByteArray::number(listener.port())},
        {"exec-shell", {}},
        {"fork", {}},
        {"trace-parent", {}},
        // Were this let through, the test would end here.
        {"signal-parent", QByteArray::number(SIGKILL)},
        {"raise-memory-limit", {}},
        {"reschedule-parent", QByteArray::number(getpid())},
    };
    // The filter alone must hold where the kernel grants no namespaces.
    for (const char *confinement : {"confined", "filtered"}) {
        for (const HostileAct &act : acts) {
            EXPECT_EQ(tryAct(confinement, act), DecodeOutcome::Undecodable) << confinement << " " << act.act;
            expectStillRed();
        }
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(created)));
    EXPECT_FALSE(listener.hasWaitingConnection());
}

// The control: the same acts from the same test decoder left unconfined do
// succeed, so the failures above are the confinement's doing.
TEST_F(Confinement, TheSameActsSucceedUnconfined)
{
    ASSERT_GT(listener.port(), 0);
    const QByteArray created = QFile::encodeName(dir.filePath("created-by-decoder"));
    const struct {
        HostileAct act;
        DecodeOutcome outcome;
    } controls[] = {
        {{"read-file", secretUnderHome()}, DecodeOutcome::Loaded},
        {{"create-file", created}, DecodeOutcome::Loaded},
        {{"connect", QByteArray::number(listener.port())}, DecodeOutcome::Loaded},
        // The shell replaces the decoder and exits without a picture.
        {{"exec-shell", {}}, DecodeOutcome::Unavailable},
        {{"fork", {}}, DecodeOutcome::Loaded},
        {{"signal-parent", "0"}, DecodeOutcome::Loaded},
        {{"raise-memory-limit", {}}, DecodeOutcome::Loaded},
        {{"reschedule-parent", QByteArray::number(getpid())}, DecodeOutcome::Loaded},
    };
    for (const auto &control : controls)
        EXPECT_EQ(tryAct("unconfined", control.act), control.outcome) << control.act.act;
    EXPECT_TRUE(QFile::exists(QFile::decodeName(created)));
    EXPECT_TRUE(listener.hasWaitingConnection());
    if (systemLetsAChildTraceItsParent()) {
        EXPECT_EQ(tryAct("unconfined", {"trace-parent", {}}), DecodeOutcome::Loaded);
    }
}

#if defined(__x86_64__)
// A call through another architecture's entry points is no mistake a decoder
// makes: the filter ends the process rather than answer it. Unconfined, the
// same call comes back, answered or refused, and the decoder goes on.
TEST_F(Confinement, ACallThroughX32EntryPointsEndsTheDecoder)
{
    for (const char *confinement : {"confined", "filtered"}) {
        EXPECT_EQ(tryAct(confinement, {"x32-call", {}}), DecodeOutcome::Crashed) << confinement;
        expectStillRed();
    }
    EXPECT_EQ(tryAct("unconfined", {"x32-call", {}}), DecodeOutcome::Loaded);
}
#endif

// Threads share the filter and reach nothing a single thread could not; a
// decoder may use them.
TEST_F(Confinement, AConfinedDecoderMayStartThreads)
{
    for (const char *confinement : {"confined", "filtered"})
        EXPECT_EQ(tryAct(confinement, {"thread", {}}), DecodeOutcome::Loaded) << confinement;
}

// What /proc shows of a process: its status fields and its namespaces.
struct ProcessView {
    bool seen = false;
    std::string seccomp;
    std::string noNewPrivs;
    bool ownNetwork = false;
    bool ownMounts = false;
    int rootEntries = -1;
    QByteArray fileSizeLimit;  // soft and hard, as /proc shows them
};

std::string statusField(const QByteArray &status, const QByteArray &name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1).trimmed().toStdString();
    return {};
}

ProcessView viewOf(const QString &pid)
{
    ProcessView view;
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return view;
    const QByteArray text = status.readAll();
    view.seen = true;
    view.seccomp = statusField(text, "Seccomp");
    view.noNewPrivs = statusField(text, "NoNewPrivs");
    const auto differs = [&](const char *kind) {
        const QString theirs = QFile::symLinkTarget("/proc/" + pid + "/ns/" + kind);
        return !theirs.isEmpty() && theirs != QFile::symLinkTarget(QString("/proc/self/ns/") + kind);
    };
    view.ownNetwork = differs("net");
    view.ownMounts = differs("mnt");
    QFile limits("/proc/" + pid + "/limits");
    if (limits.open(QIODevice::ReadOnly))
        for (const QByteArray &line : limits.readAll().split('\n'))
            if (line.startsWith("Max file size"))
                view.fileSizeLimit = line.mid(13).simplified();
    const QDir root("/proc/" + pid + "/root");
    if (root.isReadable())
        view.rootEntries = static_cast<int>(
            root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
    return view;
}

// The decoder this process started, if it is running.
QString runningDecoder()
{
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + pid + "/status");
        if (pid.toInt() > 0 && status.open(QIODevice::ReadOnly)) {
            const QByteArray text = status.readAll();
            if (statusField(text, "PPid") == self.toStdString() && statusField(text, "Name") == "corvane-decode")
                return pid;
        }
    }
    return {};
}

// Asked of the kernel directly, in a child that exits at once.
bool kernelGrantsUserNamespaces()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Confinement, TheDecoderWorksUnderTheFilterAndInEmptyNamespaces)
{
    // Large enough that the decoder is watched at work many times over.
    QImage large(4096, 4096, QImage::Format_RGB888);
    large.fill(QColor(30, 60, 90));
    const QString path = dir.filePath("large.png");
    ASSERT_TRUE(large.save(path, "PNG", 100));

    ProcessView confined;
    int looks = 0;
    DecodedImage decoded;
    const DecodeOutcome outcome = loadImageFileIsolated(binary("corvane-decode"), path, decoded, [&] {
        const QString pid = runningDecoder();
        if (pid.isEmpty())
            return;
        ++looks;
        const ProcessView view = viewOf(pid);
        if (view.seen && view.seccomp == "2" && !confined.seen)
            confined = view;
    });
    ASSERT_EQ(outcome, DecodeOutcome::Loaded);
    EXPECT_EQ(decoded.upload().width, 4096);
    ASSERT_TRUE(confined.seen) << "never saw the decoder with its filter in place, in " << looks << " looks";
    EXPECT_EQ(confined.seccomp, "2");
    EXPECT_EQ(confined.noNewPrivs, "1");
    // No file it writes, its result included, can outgrow what the viewer takes.
    const QByteArray largest = QByteArray::number(qulonglong(largestResultBytes(DecodeLimits::fromEnvironment())));
    EXPECT_EQ(confined.fileSizeLimit, largest + " " + largest + " bytes");
    if (kernelGrantsUserNamespaces()) {
        EXPECT_TRUE(confined.ownNetwork);
        EXPECT_TRUE(confined.ownMounts);
        EXPECT_EQ(confined.rootEntries, 0);
    }
}

} // namespace
