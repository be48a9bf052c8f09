#include "IsolatedDecode.h"

#include "DecodeProtocol.h"
#include "DecoderEnvironment.h"
#include "DecoderMessages.h"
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

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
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

// A descriptor never at a number the decoder's are dup'ed to: there the
// duplicate would keep its close-on-exec flag.
int aboveDecoderDescriptors(int fd)
{
    if (fd < 0 || fd > kResultDescriptor)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kResultDescriptor + 1);
    close(fd);
    return moved;
}

// A memory file for the result, which the viewer seals once the decoder is
// gone.
int createResultFile()
{
    return aboveDecoderDescriptors(memfd_create("corvane-decode", MFD_CLOEXEC | MFD_ALLOW_SEALING));
}

// A pipe for the decoder's standard error: the read end the viewer's, not
// blocking, the write end the decoder's.
bool createMessagePipe(int &readEnd, int &writeEnd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd = aboveDecoderDescriptors(ends[0]);
    writeEnd = aboveDecoderDescriptors(ends[1]);
    if (readEnd >= 0 && writeEnd >= 0 && fcntl(readEnd, F_SETFL, O_NONBLOCK) == 0)
        return true;
    for (const int fd : {readEnd, writeEnd})
        if (fd >= 0)
            close(fd);
    return false;
}

// The decoder reads the name of its file from descriptor 0, the other end
// of `requestFd`, and writes its result into `resultFd` as descriptor 3. Its
// standard output goes nowhere: it has nothing to say there. Its standard
// error goes to `messagesFd`, never to the terminal the viewer runs in.
pid_t startDecoder(const QByteArray &decoder, const DecodeLimits &limits, int requestFd, int resultFd,
                   int messagesFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestFd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messagesFd, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, resultFd, kResultDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kResultDescriptor + 1);
    char *argv[] = {const_cast<char *>(decoder.constData()), nullptr};
    std::vector<QByteArray> environment = decoderEnvironment(limits);
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, decoder.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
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
    case DecoderTooLarge:
        return DecodeOutcome::Refused;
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
    return a.timeSeconds == b.timeSeconds && a.memoryMiB == b.memoryMiB && a.largestSide == b.largestSide;
}

// Maps the pages of `mapping` from `offset` on into the page tables, as
// MAP_POPULATE does for a whole mapping; a kernel without the advice (before
// Linux 5.14) leaves them to be faulted in.
void populateFrom(void *mapping, std::size_t bytes, std::uint64_t offset)
{
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t first = offset / page * page;
    if (first < bytes)
        madvise(static_cast<char *>(mapping) + first, bytes - first, MADV_POPULATE_READ);
}

} // namespace

// Nothing is mapped before the header and the file's size have passed: a
// decoder under a crafted file's control could otherwise have the viewer
// fault in pages of a sparse file of any size, and those pages would count
// against the viewer, not the decoder.
class DecodedImageAdoption {
public:
    static DecodeOutcome adopt(int resultFd, const DecodeLimits &limits, DecodedImage &image,
                               const ShowableCheck &canShow, const SizeNote &seen, int rowsTaken)
    {
        DecodedHeader header{};
        SizeNote note{};
        if (pread(resultFd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)
            || pread(resultFd, &note, sizeof note, kSizeNoteOffset) != static_cast<ssize_t>(sizeof note))
            return DecodeOutcome::Unavailable;
        const auto agrees = [&header](const SizeNote &size) {
            return (size.width == 0 && size.height == 0)
                || (size.width == header.width && size.height == header.height);
        };
        std::uint64_t bytes = 0;
        const bool sound = std::memcmp(header.magic, kDecodedMagic, sizeof header.magic) == 0
                        && agrees(note) && agrees(seen)
                        && judgeResultSize(limits, header.width, header.height, header.format, header.type, bytes)
                               == ResultSize::Sound
                        && header.byteCount == bytes;
        if (!sound)
            return DecodeOutcome::Unavailable;
        const std::uint64_t fileBytes = kPixelOffset + bytes;
        // The decoder has exited, so no one else holds the file; sealed, its
        // size stays what fstat says, and the mapping below can never lose
        // its pages to a truncation.
        struct stat info {};
        if (fcntl(resultFd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0
            || fstat(resultFd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != fileBytes)
            return DecodeOutcome::Unavailable;
        if (canShow && !canShow(ImageShape{header.width, header.height, header.format, header.type}))
            return DecodeOutcome::Refused;
        // The pages the upload will read are mapped in one go: faulting in a
        // large image page by page during the upload costs more than
        // populating the page tables up front. The rows taken as bands are
        // not read again, and populating them cost a 4096 x 4096 picture's
        // open 12 ms.
        const int taken = std::clamp(rowsTaken, 0, static_cast<int>(header.height));
        DecodedImage candidate;
        void *mapped = mmap(nullptr, fileBytes, PROT_READ, MAP_SHARED, resultFd, 0);
        if (mapped == MAP_FAILED)
            return DecodeOutcome::Unavailable;
        populateFrom(mapped, fileBytes, kPixelOffset + bytes / std::uint64_t(header.height) * std::uint64_t(taken));
        candidate.mapping_ = mapped;
        candidate.mappedBytes_ = fileBytes;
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

DecodeOutcome adoptDecodedImage(int resultFd, const DecodeLimits &limits, DecodedImage &image,
                                const ShowableCheck &canShow, const SizeNote &seen, int rowsTaken)
{
    return DecodedImageAdoption::adopt(resultFd, limits, image, canShow, seen, rowsTaken);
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

void DecodedImage::releaseInBackground()
{
    if (!mapping_)
        return;
    DecodedImage gone(std::move(*this));
    try {
        std::thread([gone = std::move(gone)]() mutable { gone.release(); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the pages go here, with the function that
        // held them for it.
    }
}

void DecodedImage::release()
{
    if (mapping_)
        munmap(mapping_, mappedBytes_);
    mapping_ = nullptr;
    mappedBytes_ = 0;
    upload_ = PixelUpload{};
}

// A started decoder: its process, the socket its request goes down, the
// memory file its result comes back in and the pipe its messages come through.
struct WarmDecoder::Process {
    pid_t pid = -1;
    Descriptor request;
    Descriptor result;
    std::unique_ptr<DecoderMessages> messages;
    Descriptor exited;  // the pidfd, once the decode is under way
    DecodeLimits limits;

    ~Process()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    static std::unique_ptr<Process> start(const QString &decoderPath, const DecodeLimits &limits)
    {
        auto process = std::make_unique<Process>();
        process->limits = limits;
        process->result.reset(createResultFile());
        int ends[2];
        int messagesEnd = -1;
        int decoderMessagesEnd = -1;
        if (process->result.get() < 0 || !createMessagePipe(messagesEnd, decoderMessagesEnd))
            return nullptr;
        process->messages = std::make_unique<DecoderMessages>(messagesEnd);
        const Descriptor messagesWriter(decoderMessagesEnd);
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        process->request.reset(ends[0]);
        const Descriptor decoderEnd(ends[1]);
        process->pid = startDecoder(QFile::encodeName(decoderPath), limits, decoderEnd.get(),
                                    process->result.get(), messagesWriter.get());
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
        waiting_ = Process::start(decoderPath_, currentLimits());
}

void WarmDecoder::setLargestSide(int side)
{
    largestSide_ = side > 0 ? std::min<std::uint64_t>(std::uint64_t(side), DecodeLimits::kMostSide) : 0;
}

DecodeLimits WarmDecoder::currentLimits()
{
    std::string complaint;
    DecodeLimits limits = DecodeLimits::fromEnvironment(&complaint);
    if (largestSide_ > 0)
        limits.largestSide = largestSide_;
    // Said once, not at every file: the environment does not change by itself.
    if (!complaint.empty() && complaint != lastComplaint_)
        qWarning("%s", complaint.c_str());
    lastComplaint_ = complaint;
    return limits;
}

pid_t WarmDecoder::waitingProcess() const
{
    return waiting_ ? waiting_->pid : -1;
}

void WarmDecoder::discard()
{
    waiting_.reset();
}

std::unique_ptr<RunningDecode> WarmDecoder::start(const QString &fileName, DecodeOutcome &failure)
{
    const QByteArray encodedName = QFile::encodeName(fileName);
    failure = DecodeOutcome::Unreadable;
    if (!isOpenableFileName(encodedName))
        return nullptr;
    const DecodeLimits limits = currentLimits();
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
    failure = DecodeOutcome::Unavailable;
    if (!waiting_)
        return nullptr;
    return std::make_unique<RunningDecode>(std::move(waiting_));
}

DecodeOutcome WarmDecoder::decode(const QString &fileName, DecodedImage &image,
                                  const std::function<void()> &whileWaiting, const ShowableCheck &canShow)
{
    DecodeOutcome failure = DecodeOutcome::Unavailable;
    const std::unique_ptr<RunningDecode> running = start(fileName, failure);
    if (!running)
        return failure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(running->deadlineMs());
    while (!running->ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            running->stop();
            break;
        }
        if (whileWaiting)
            whileWaiting();
        if (running->endNotifier() >= 0) {
            pollfd fd{running->endNotifier(), POLLIN, 0};
            poll(&fd, 1, 10);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return running->finish(image, canShow);
}

RunningDecode::RunningDecode(std::unique_ptr<WarmDecoder::Process> process) : process_(std::move(process))
{
    process_->exited.reset(static_cast<int>(syscall(SYS_pidfd_open, process_->pid, 0)));
    talking_ = process_->messages->drain();
}

// The process's own destructor stops and reaps a decoder still at work.
RunningDecode::~RunningDecode() = default;

int RunningDecode::endNotifier() const
{
    return process_->exited.get();
}

bool RunningDecode::ended()
{
    if (ended_)
        return true;
    // What it says is read as it goes: a full pipe would stop it mid-sentence.
    if (talking_)
        talking_ = process_->messages->drain();
    const pid_t done = waitpid(process_->pid, &status_, WNOHANG);
    if (done == 0)
        return false;
    if (done < 0)
        stopped_ = true;  // not ours to wait for: nothing sound can come of it
    reaped();
    return true;
}

void RunningDecode::reaped()
{
    process_->pid = -1;
    ended_ = true;
    // Gone, and its end of the pipe with it: the rest is there to read.
    process_->messages->drain();
    process_->messages->log();
}

int RunningDecode::deadlineMs() const
{
    return static_cast<int>((process_->limits.timeSeconds + 5) * 1000);
}

void RunningDecode::stop()
{
    if (ended_)
        return;
    kill(process_->pid, SIGKILL);
    waitpid(process_->pid, nullptr, 0);
    stopped_ = true;
    reaped();
}

std::uint64_t RunningDecode::bytesRead() const
{
    std::uint64_t bytes = 0;
    if (pread(process_->result.get(), &bytes, sizeof bytes, static_cast<off_t>(kProgressOffset))
        != static_cast<ssize_t>(sizeof bytes))
        return 0;
    return bytes;
}

DecodeOutcome RunningDecode::finish(DecodedImage &image, const ShowableCheck &canShow)
{
    if (!ended_)
        stop();
    // The bands are uploaded; and a file mapped shared, even to read, could
    // not be sealed against writing.
    const int rowsTaken = bands_ ? bands_->handed() : 0;
    bands_.reset();
    const DecodeOutcome outcome = stopped_ ? DecodeOutcome::TimedOut : outcomeOfStatus(status_);
    if (outcome == DecodeOutcome::Refused)
        offerRefusedSize(canShow);
    if (outcome != DecodeOutcome::Loaded)
        return outcome;
    return adoptDecodedImage(process_->result.get(), process_->limits, image, canShow, noted_, rowsTaken);
}

bool RunningDecode::notedSize(int &width, int &height)
{
    if (noted_.width == 0) {
        SizeNote note{};
        // Written in one go, but read while it may be being written: a note
        // half there reads as one dimension 0, and is looked at again later.
        if (pread(process_->result.get(), &note, sizeof note, static_cast<off_t>(kSizeNoteOffset))
                != static_cast<ssize_t>(sizeof note)
            || resultPixelBytes(process_->limits, note.width, note.height) == 0)
            return false;
        noted_ = note;
    }
    width = noted_.width;
    height = noted_.height;
    return true;
}

bool RunningDecode::readyBand(PixelBand &band)
{
    int width = 0;
    int height = 0;
    if (ended_ || !notedSize(width, height))
        return false;
    if (!bands_)
        bands_ = std::make_unique<ResultBands>(process_->result.get(), noted_,
                                               resultPixelBytes(process_->limits, width, height));
    return bands_->next(band);
}

// The decoder refused the picture as longer than the viewer's largest
// texture, and noted its size: the caller hears of that size as of any
// picture it is asked about, so that it can say what it could not show.
void RunningDecode::offerRefusedSize(const ShowableCheck &canShow)
{
    SizeNote note{};
    if (canShow
        && pread(process_->result.get(), &note, sizeof note, static_cast<off_t>(kSizeNoteOffset))
               == static_cast<ssize_t>(sizeof note)
        && note.width > 0 && note.height > 0)
        canShow(ImageShape{note.width, note.height, kResultFormat, kResultType});
}

DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, DecodedImage &image,
                                    const std::function<void()> &whileWaiting, const ShowableCheck &canShow)
{
    WarmDecoder decoder(decoderPath);
    return decoder.decode(fileName, image, whileWaiting, canShow);
}
