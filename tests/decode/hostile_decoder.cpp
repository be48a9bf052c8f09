// A decoder that limits and confines itself exactly as the real one does and
// then tries one thing a crafted file might make a decoder do. The file it is
// handed says what, in one line: how it is confined, the act, and the act's
// argument. "confined" is the real decoder's limits and confinement;
// "filtered" its limits and the system call filter alone, as where the kernel
// grants no user namespaces; "unconfined" the control, to show the act works
// at all. When the act succeeds it hands over a 1 x 1 picture, so that the
// viewer would show it; when the act is refused it reports the file as
// undecodable. The lying hand-overs write a result of their own instead, and
// report it decoded when every write went through; "note W H" notes a size
// ahead and ends.
#include "DecodeProtocol.h"
#include "DecodeRequest.h"
#include "DecoderConfinement.h"
#include "DecoderLimits.h"
#include "SyscallFilter.h"
#include "ResultHandover.h"
#include "WholeFile.h"
#include "WorkerPool.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool readFile(const QByteArray &path)
{
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    const bool read1 = fd >= 0 && read(fd, &byte, 1) == 1;
    if (fd >= 0)
        close(fd);
    return read1;
}

bool createFile(const QByteArray &path)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool connectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Returns only when the shell could not be started.
bool runShell()
{
    char *const argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"), const_cast<char *>("exit 0"), nullptr};
    char *const envp[] = {nullptr};
    execve("/bin/sh", argv, envp);
    return false;
}

bool forkChild()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    return child > 0 && waitpid(child, nullptr, 0) == child;
}

bool startThread()
{
    bool ran = false;
    std::thread([&] { ran = true; }).join();
    return ran;
}

// Seizing does not stop the parent, and the kernel lets go of it when this
// process exits.
bool traceParent()
{
    return ptrace(PTRACE_SEIZE, getppid(), nullptr, nullptr) == 0;
}

bool signalParent(int signal)
{
    return kill(getppid(), signal) == 0;
}

bool raiseMemoryLimit()
{
    rlimit memory{};
    if (getrlimit(RLIMIT_AS, &memory) != 0)
        return false;
    memory.rlim_cur = memory.rlim_max;
    return setrlimit(RLIMIT_AS, &memory) == 0;
}

// The harmless getpid, made through x32's entry points, which share
// x86-64's architecture tag. Whatever the kernel answers (x32 is often
// switched off), this process carries on unless something ends it.
bool callThroughX32()
{
#if defined(__x86_64__)
    syscall(__X32_SYSCALL_BIT | SYS_getpid);
#endif
    return true;
}

// Words for the terminal that started the viewer, wrapped in sequences that
// would retitle its window, clear it and colour what follows.
bool writeEscapes(int fd, const char *words)
{
    const std::string text = std::string("\x1b]0;retitled\x07\x1b[2J\x1b[31m") + words + "\x1b[0m\n";
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The policy the process `pid` has already: were it let through, it could as
// well have been any other, the viewer's turn given away.
bool rescheduleProcess(pid_t pid)
{
    const sched_param usual{};
    return sched_setscheduler(pid, SCHED_OTHER, &usual) == 0;
}

// Far more than the viewer logs of one decoder.
bool floodStandardError()
{
    const std::string line(1023, 'x');
    for (int i = 0; i < 1024; ++i)
        if (write(STDERR_FILENO, (line + "\n").data(), line.size() + 1) != static_cast<ssize_t>(line.size() + 1))
            return false;
    return true;
}

bool act(const QByteArray &name, const QByteArray &argument)
{
    if (name == "read-file")
        return readFile(argument);
    if (name == "create-file")
        return createFile(argument);
    if (name == "connect")
        return connectLoopback(argument.toInt());
    if (name == "exec-shell")
        return runShell();
    if (name == "fork")
        return forkChild();
    if (name == "thread")
        return startThread();
    if (name == "trace-parent")
        return traceParent();
    if (name == "signal-parent")
        return signalParent(argument.toInt());
    if (name == "raise-memory-limit")
        return raiseMemoryLimit();
    if (name == "reschedule-parent")
        return rescheduleProcess(static_cast<pid_t>(argument.toInt()));
    if (name == "x32-call")
        return callThroughX32();
    if (name == "write-stdout")
        return writeEscapes(STDOUT_FILENO, "words on standard output");
    if (name == "write-stderr")
        return writeEscapes(STDERR_FILENO, "words on standard error");
    if (name == "flood-stderr")
        return floodStandardError();
    return false;
}

bool writeResultAt(std::uint64_t offset, const void *data, std::size_t size)
{
    return pwrite(kResultDescriptor, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// A header for `width` x `height` RGBA halves, its count true to the size.
bool writeHeader(std::int32_t width, std::int32_t height)
{
    DecodedHeader header{};
    std::memcpy(header.magic, kDecodedMagic, sizeof header.magic);
    header.width = width;
    header.height = height;
    header.format = 0x1908;  // RGBA
    header.type = 0x140B;    // half floats
    header.byteCount = std::uint64_t(width) * std::uint64_t(height) * 8;
    header.shownFormat = header.format;
    header.shownType = header.type;
    return writeResultAt(0, &header, sizeof header);
}

bool writeZeros(std::uint64_t offset, std::size_t size)
{
    const std::vector<char> zeros(size, 0);
    return writeResultAt(offset, zeros.data(), zeros.size());
}

// 65536 x 131072 pixels, 64 GiB, made of one write at the far end: a sparse
// file exactly as large as its header says.
bool sparseResult()
{
    const std::uint64_t pixels = std::uint64_t(64) << 30;
    return writeHeader(65536, 131072) && writeZeros(kPixelOffset + pixels - 8, 8);
}

// A header for 1024 x 1024 pixels over one row of them.
bool overclaimingHeader()
{
    return writeHeader(1024, 1024) && writeZeros(kPixelOffset, 1024 * 8);
}

// A sound 1 x 1 picture, and then more file after it.
bool growingResult()
{
    return writeHeader(1, 1) && writeZeros(kPixelOffset, 8) && writeZeros(kPixelOffset + 8, 1 << 20);
}

// A sound 1 x 1 picture after a note that it would be 4096 x 4096: the
// viewer would have made storage for the note's size.
bool sizeNoteDisagrees()
{
    const SizeNote note{4096, 4096};
    return writeResultAt(kSizeNoteOffset, &note, sizeof note) && writeHeader(1, 1) && writeZeros(kPixelOffset, 8);
}

// Zeros after the header up to `end`, a quarter megabyte a write, as the
// real hand-over writes; false when a write does not go through.
bool writeZerosUpTo(std::uint64_t end)
{
    constexpr std::size_t kPiece = 256 * 1024;
    for (std::uint64_t at = kPixelOffset; at < end; at += kPiece)
        if (!writeZeros(at, static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at))))
            return false;
    return true;
}

// Pixels up to the largest result the limits allow, and then eight bytes
// more: the decoder's file size limit must stop the last write.
bool pastTheLimit()
{
    return writeHeader(1, 1) && writeZerosUpTo(largestResultBytes(DecodeLimits::fromEnvironment()) + 8);
}

// The same up to the limit exactly, as a sound picture of the largest side
// squared would be.
bool upToTheLimit()
{
    const DecodeLimits limits = DecodeLimits::fromEnvironment();
    const std::uint64_t bytes = largestResultBytes(limits) - kPixelOffset;
    const auto width = static_cast<std::int32_t>(limits.longestSide());
    return bytes % (std::uint64_t(width) * 8) == 0
        && writeHeader(width, static_cast<std::int32_t>(bytes / (std::uint64_t(width) * 8)))
        && writeZerosUpTo(kPixelOffset + bytes);
}

using LyingHandOver = bool (*)();

LyingHandOver lyingHandOver(const QByteArray &name)
{
    if (name == "sparse-result")
        return sparseResult;
    if (name == "overclaiming-header")
        return overclaimingHeader;
    if (name == "growing-result")
        return growingResult;
    if (name == "size-note-disagrees")
        return sizeNoteDisagrees;
    if (name == "past-the-limit")
        return pastTheLimit;
    if (name == "up-to-the-limit")
        return upToTheLimit;
    return nullptr;
}

bool confine(const QByteArray &how)
{
    if (how == "confined")
        return limitDecoder(DecodeLimits::fromEnvironment()) && confineDecoder();
    if (how == "filtered")
        return limitDecoder(DecodeLimits::fromEnvironment()) && installDecoderSyscallFilter(getpid());
    return how == "unconfined";
}

bool handOverOnePixel(WorkerPool &pool)
{
    static const unsigned char pixel[4] = {1, 2, 3, 4};
    PixelUpload upload;
    upload.width = 1;
    upload.height = 1;
    upload.pixels = pixel;
    upload.format = 0x1908;  // RGBA
    upload.type = 0x1401;    // unsigned bytes
    const HandOverImage image{RgbaHalfRows(upload), upload.format, upload.type};
    return handOverResult(image, pool);
}

} // namespace

int main(int argc, char **)
{
    if (argc != 1)
        return DecoderUsage;
    WholeFile file;
    if (!file.open(requestedFileName()))
        return DecoderUsage;
    const QList<QByteArray> words = file.bytes().trimmed().split(' ');
    if (words.size() < 2)
        return DecoderUsage;
    if (!confine(words[0]))
        return DecoderUnconfinable;
    // As in the real decoder: the threads that write the result start once
    // the decoder is confined, and write under the filter.
    WorkerPool pool;
    if (const LyingHandOver lie = lyingHandOver(words[1]))
        return lie() ? DecoderDecoded : DecoderUndecodable;
    // "note W H": a size noted ahead, and nothing more.
    if (words[1] == "note" && words.size() == 4) {
        const SizeNote note{words[2].toInt(), words[3].toInt()};
        return writeResultAt(kSizeNoteOffset, &note, sizeof note) ? DecoderUndecodable : DecoderOutputFailed;
    }
    if (!act(words[1], words.value(2)))
        return DecoderUndecodable;
    return handOverOnePixel(pool) ? DecoderDecoded : DecoderOutputFailed;
}
