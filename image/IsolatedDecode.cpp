#include "IsolatedDecode.h"

#include "DecodeProtocol.h"
#include "DecoderEnvironment.h"
#include "PixelLayout.h"

#include <QFile>

#include <IL/il.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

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

pid_t startDecoder(const QByteArray &decoder, const QByteArray &file, int resultFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, resultFd, kResultDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kResultDescriptor + 1);
    char *argv[] = {const_cast<char *>(decoder.constData()), const_cast<char *>("--"),
                    const_cast<char *>(file.constData()), nullptr};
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

// Trusts nothing the decoder wrote: the header must describe exactly the
// pixels that follow it, in a layout the texture upload takes.
DecodeOutcome adoptResult(int resultFd, PixelUpload &upload, const ShowableCheck &canShow)
{
    struct stat info {};
    if (fstat(resultFd, &info) != 0 || info.st_size < static_cast<off_t>(kPixelOffset))
        return DecodeOutcome::Unavailable;
    const auto size = static_cast<std::size_t>(info.st_size);
    // Mapped in one go: faulting in a large image page by page costs more
    // than the copy that follows.
    void *mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, resultFd, 0);
    if (mapped == MAP_FAILED)
        return DecodeOutcome::Unavailable;
    DecodedHeader header{};
    std::memcpy(&header, mapped, sizeof header);
    const std::uint64_t bytes = imageByteCount(header.width, header.height, header.format, header.type);
    const bool sound = std::memcmp(header.magic, kDecodedMagic, sizeof header.magic) == 0
                    && isUploadable(header.format, header.type) && bytes > 0 && header.byteCount == bytes
                    && bytes <= size - kPixelOffset;
    const bool showable = !sound || !canShow
                       || canShow(ImageShape{header.width, header.height, header.format, header.type});
    bool adopted = false;
    if (sound && showable) {
        ilBindImage(0);
        adopted = ilTexImage(static_cast<ILuint>(header.width), static_cast<ILuint>(header.height), 1,
                             static_cast<ILubyte>(componentCount(header.format)), header.format, header.type,
                             static_cast<char *>(mapped) + kPixelOffset)
               && ilGetInteger(IL_IMAGE_FORMAT) == static_cast<ILint>(header.format)
               && ilGetInteger(IL_IMAGE_TYPE) == static_cast<ILint>(header.type) && ilGetData() != nullptr;
    }
    munmap(mapped, size);
    if (!showable)
        return DecodeOutcome::Refused;
    if (!adopted)
        return DecodeOutcome::Unavailable;
    upload.width = header.width;
    upload.height = header.height;
    upload.pixels = ilGetData();
    upload.format = header.format;
    upload.type = header.type;
    return DecodeOutcome::Loaded;
}

} // namespace

DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, PixelUpload &upload,
                                    const std::function<void()> &whileWaiting, const ShowableCheck &canShow)
{
    const QByteArray encodedName = QFile::encodeName(fileName);
    if (!isOpenableFileName(encodedName))
        return DecodeOutcome::Unreadable;
    Descriptor result(createResultFile());
    if (result.get() < 0)
        return DecodeOutcome::Unavailable;
    const pid_t pid = startDecoder(QFile::encodeName(decoderPath), encodedName, result.get());
    if (pid < 0)
        return DecodeOutcome::Unavailable;

    // The decoder's own CPU limit catches a busy loop; the margin here
    // catches one that sleeps, e.g. on a pipe that never delivers.
    const DecodeLimits limits = DecodeLimits::fromEnvironment();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeSeconds + 5);
    const int status = awaitDecoder(pid, deadline, whileWaiting);
    ilBindImage(0);
    if (status < 0)
        return DecodeOutcome::TimedOut;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL ? DecodeOutcome::TimedOut
                                                                          : DecodeOutcome::Crashed;
    if (!WIFEXITED(status))
        return DecodeOutcome::Crashed;
    switch (WEXITSTATUS(status)) {
    case DecoderDecoded:
        return adoptResult(result.get(), upload, canShow);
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
