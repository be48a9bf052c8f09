#include "IsolatedDecode.h"

#include "DecodeProtocol.h"
#include "DecoderEnvironment.h"
#include "PixelLayout.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A memory file for the result, never at the descriptor number it must have
// in the decoder: there the duplicate would keep its close-on-exec flag.
int createResultFile()
{
    const int fd = memfd_create("corvane-decode", MFD_CLOEXEC);
    if (fd < 0 || fd > kResultDescriptor)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kResultDescriptor + 1);
    close(fd);
    return moved;
}

// The decoder reads the name of its file from descriptor 0, the other end
// of `requestFd`, and writes its result into `resultFd` as descriptor 3.
pid_t startDecoder(const QByteArray &decoder, int requestFd, int resultFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, resultFd, kResultDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kResultDescriptor + 1);
    char *argv[] = {const_cast<char *>(decoder.constData()), nullptr};
    std::vector<QByteArray> environment = decoderEnvironment();
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, decoder.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the decoder, stopping it once the deadline has passed. Returns
// its wait status, or -1 when it had to be stopped.
int awaitDecoder(pid_t pid, std::chrono::steady_clock::time_point deadline, const std::function<void()> &whileWaiting)
{
    Descriptor exited(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        if (whileWaiting)
            whileWaiting();
        if (exited.get() >= 0) {
            pollfd fd{exited.get(), POLLIN, 0};
            poll(&fd, 1, 10);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

DecodeOutcome outcomeOfStatus(int status)
{
    if (status < 0)
        return DecodeOutcome::TimedOut;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL ? DecodeOutcome::TimedOut
                                                                          : DecodeOutcome::Crashed;
    if (!WIFEXITED(status))
        return DecodeOutcome::Crashed;
    switch (WEXITSTATUS(status)) {
    case DecoderDecoded:
        return DecodeOutcome::Loaded;
    case DecoderUndecodable:
        return DecodeOutcome::Undecodable;
    case DecoderUnreadable:
        return DecodeOutcome::Unreadable;
    case DecoderOutOfMemory:
        return DecodeOutcome::OutOfMemory;
    case DecoderUsage:
    case DecoderUnconfinable:
    case DecoderOutputFailed:
        return DecodeOutcome::Unavailable;
    default:
        // Sanitizer runtimes and abort handlers report through exit codes.
        return DecodeOutcome::Crashed;
    }
}

bool sameLimits(const DecodeLimits &a, const DecodeLimits &b)
{
    return a.timeSeconds == b.timeSeconds && a.memoryMiB == b.memoryMiB;
}

} // namespace

class DecodedImageAdoption {
public:
    static DecodeOutcome adopt(int resultFd, DecodedImage &image, const ShowableCheck &canShow)
    {
        struct stat info {};
        if (fstat(resultFd, &info) != 0 || info.st_size < static_cast<off_t>(kPixelOffset))
            return DecodeOutcome::Unavailable;
        DecodedImage candidate;
        candidate.mappedBytes_ = static_cast<std::size_t>(info.st_size);
        // Mapped in one go: faulting in a large image page by page during
        // the upload costs more than populating the page tables up front.
        void *mapped = mmap(nullptr, candidate.mappedBytes_, PROT_READ, MAP_SHARED | MAP_POPULATE, resultFd, 0);
        if (mapped == MAP_FAILED)
            return DecodeOutcome::Unavailable;
        candidate.mapping_ = mapped;
        DecodedHeader header{};
        std::memcpy(&header, mapped, sizeof header);
        const std::uint64_t bytes = imageByteCount(header.width, header.height, header.format, header.type);
        const bool sound = std::memcmp(header.magic, kDecodedMagic, sizeof header.magic) == 0
                        && isUploadable(header.format, header.type) && bytes > 0 && header.byteCount == bytes
                        && bytes <= candidate.mappedBytes_ - kPixelOffset;
        if (!sound)
            return DecodeOutcome::Unavailable;
        if (canShow && !canShow(ImageShape{header.width, header.height, header.format, header.type}))
            return DecodeOutcome::Refused;
        candidate.upload_.width = header.width;
        candidate.upload_.height = header.height;
        candidate.upload_.pixels = static_cast<const char *>(mapped) + kPixelOffset;
        candidate.upload_.format = header.format;
        candidate.upload_.type = header.type;
        candidate.shownFormat_ = header.shownFormat;
        candidate.shownType_ = header.shownType;
        image = std::move(candidate);
        return DecodeOutcome::Loaded;
    }
};

DecodeOutcome adoptDecodedImage(int resultFd, DecodedImage &image, const ShowableCheck &canShow)
{
    return DecodedImageAdoption::adopt(resultFd, image, canShow);
}

DecodedImage::~DecodedImage()
{
    release();
}

DecodedImage::DecodedImage(DecodedImage &&other) noexcept
{
    *this = std::move(other);
}

DecodedImage &DecodedImage::operator=(DecodedImage &&other) noexcept
{
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
        upload_ = std::exchange(other.upload_, PixelUpload{});
        shownFormat_ = other.shownFormat_;
        shownType_ = other.shownType_;
    }
    return *this;
}

void DecodedImage::release()
{
    if (mapping_)
        munmap(mapping_, mappedBytes_);
    mapping_ = nullptr;
    mappedBytes_ = 0;
    upload_ = PixelUpload{};
}

// A started decoder: its process, the socket its request goes down and the
// memory file its result comes back in.
struct WarmDecoder::Process {
    pid_t pid = -1;
    Descriptor request;
    Descriptor result;
    DecodeLimits limits;

    ~Process()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    static std::unique_ptr<Process> start(const QString &decoderPath)
    {
        auto process = std::make_unique<Process>();
        process->limits = DecodeLimits::fromEnvironment();
        process->result.reset(createResultFile());
        int ends[2];
        if (process->result.get() < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        process->request.reset(ends[0]);
        const Descriptor decoderEnd(ends[1]);
        process->pid = startDecoder(QFile::encodeName(decoderPath), decoderEnd.get(), process->result.get());
        return process->pid > 0 ? std::move(process) : nullptr;
    }

    bool alive()
    {
        if (waitpid(pid, nullptr, WNOHANG) == 0)
            return true;
        pid = -1;  // reaped, or never ours: its number may be reused
        return false;
    }

    // The name, then the end of the stream.
    bool send(const QByteArray &name)
    {
        const char *from = name.constData();
        std::size_t left = static_cast<std::size_t>(name.size());
        while (left > 0) {
            const ssize_t sent = ::send(request.get(), from, left, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            from += sent;
            left -= static_cast<std::size_t>(sent);
        }
        request.reset();
        return true;
    }
};

WarmDecoder::WarmDecoder(QString decoderPath) : decoderPath_(std::move(decoderPath)) {}

WarmDecoder::~WarmDecoder() = default;

void WarmDecoder::prepare()
{
    if (!waiting_)
        waiting_ = Process::start(decoderPath_);
}

pid_t WarmDecoder::waitingProcess() const
{
    return waiting_ ? waiting_->pid : -1;
}

void WarmDecoder::discard()
{
    waiting_.reset();
}

DecodeOutcome WarmDecoder::decode(const QString &fileName, DecodedImage &image,
                                  const std::function<void()> &whileWaiting, const ShowableCheck &canShow)
{
    const QByteArray encodedName = QFile::encodeName(fileName);
    if (!isOpenableFileName(encodedName))
        return DecodeOutcome::Unreadable;
    const DecodeLimits limits = DecodeLimits::fromEnvironment();
    if (waiting_ && (!sameLimits(waiting_->limits, limits) || !waiting_->alive()))
        discard();
    prepare();
    // One that died between the check and the request is replaced once.
    if (waiting_ && !waiting_->send(encodedName)) {
        discard();
        prepare();
        if (waiting_ && !waiting_->send(encodedName))
            discard();
    }
    std::unique_ptr<Process> process = std::move(waiting_);
    if (!process)
        return DecodeOutcome::Unavailable;

    // The decoder's own CPU limit catches a busy loop; the margin here
    // catches one that sleeps, e.g. on a pipe that never delivers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeSeconds + 5);
    const int status = awaitDecoder(process->pid, deadline, whileWaiting);
    process->pid = -1;  // reaped
    const DecodeOutcome outcome = outcomeOfStatus(status);
    if (outcome != DecodeOutcome::Loaded)
        return outcome;
    return adoptDecodedImage(process->result.get(), image, canShow);
}

DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, DecodedImage &image,
                                    const std::function<void()> &whileWaiting, const ShowableCheck &canShow)
{
    WarmDecoder decoder(decoderPath);
    return decoder.decode(fileName, image, whileWaiting, canShow);
}
