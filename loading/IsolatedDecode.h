#pragma once

#include "DecodeProtocol.h"
#include "PixelLayout.h"
#include "ResultBands.h"

#include <QString>

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <memory>
#include <string>

enum class DecodeOutcome {
    Loaded,       // the image holds the file's pixels
    Undecodable,  // the decoder said no: not an image it knows, or damaged
    Crashed,      // the decoder died on the file
    TimedOut,     // the decoder ran past its time limit and was stopped
    Unavailable,  // no decoder could be started, or its result made no sense
    Refused,      // too large to show: the caller said so, or the decoder found a side
                  // longer than the largest it was given
    Unreadable,   // the file cannot be opened or read (missing, permissions, a folder)
    OutOfMemory,  // the decoder needed more memory than its limit
};

// A decoded picture's size and layout, for the caller to judge before it is taken.
struct ImageShape {
    int width = 0;
    int height = 0;
    unsigned format = 0;
    unsigned type = 0;
};
using ShowableCheck = std::function<bool(const ImageShape &)>;

// What the decoder process handed over, read straight from its memory file:
// the pixels stay in the mapping until this object goes.
class DecodedImage {
public:
    DecodedImage() = default;
    ~DecodedImage();
    DecodedImage(DecodedImage &&other) noexcept;
    DecodedImage &operator=(DecodedImage &&other) noexcept;
    DecodedImage(const DecodedImage &) = delete;
    DecodedImage &operator=(const DecodedImage &) = delete;

    bool empty() const { return upload_.pixels == nullptr; }
    // The pixels in the layout the texture upload takes.
    const PixelUpload &upload() const { return upload_; }
    // What "Image Information..." names for the file.
    unsigned shownFormat() const { return shownFormat_; }
    unsigned shownType() const { return shownType_; }

    // Lets the pixels go now, as going would, but on a thread of its own:
    // the last mapping of a memory file frees its pages, about 20 ms for a
    // 4096 x 4096 picture, which whoever has taken the pixels need not wait
    // for.
    void releaseInBackground();

private:
    friend class DecodedImageAdoption;
    void release();

    void *mapping_ = nullptr;
    std::size_t mappedBytes_ = 0;
    PixelUpload upload_;
    unsigned shownFormat_ = 0;
    unsigned shownType_ = 0;
};

class RunningDecode;

// The decoder process at `decoderPath`, one process per file. A process is
// started ahead of need and waits, its libraries loaded, until it is told
// which file to decode; afterwards it is gone, whatever happened to it.
class WarmDecoder {
public:
    explicit WarmDecoder(QString decoderPath);
    ~WarmDecoder();
    WarmDecoder(const WarmDecoder &) = delete;
    WarmDecoder &operator=(const WarmDecoder &) = delete;

    // Starts the next decoder unless one is waiting already.
    void prepare();

    // The longest side the caller can show (its driver's largest texture;
    // 0: not known). Decoders started from now on refuse a picture with a
    // longer side before they hand it over, before decoding where the
    // file's header gives the size, and their result can be no larger than
    // that side squared. A waiting decoder told otherwise is not used.
    void setLargestSide(int side);

    // Decodes `fileName` in the waiting decoder, or in one started now if
    // none waits (or the waiting one died, or the limits in the environment
    // changed since it started). Only a sound result changes `image`.
    // `whileWaiting` runs repeatedly while the decoder works; `canShow`, if
    // given, can turn down a sound result (one the display could not hold,
    // say). Does not start the next decoder: call prepare() when the
    // picture is up.
    DecodeOutcome decode(const QString &fileName, DecodedImage &image, const std::function<void()> &whileWaiting = {},
                         const ShowableCheck &canShow = {});

    // Hands `fileName` to the waiting decoder, or to one started now, and
    // returns at once with the decode under way; or null, with the reason
    // in `failure`, when none could take it.
    std::unique_ptr<RunningDecode> start(const QString &fileName, DecodeOutcome &failure);

    // The process waiting for its file, or -1.
    pid_t waitingProcess() const;

private:
    friend class RunningDecode;
    struct Process;
    void discard();
    // The limits in the environment now; warns of a value it cannot take.
    DecodeLimits currentLimits();

    QString decoderPath_;
    std::unique_ptr<Process> waiting_;
    std::string lastComplaint_;
    std::uint64_t largestSide_ = 0;
};

// Takes what a decoder process held to `limits` left in the memory file
// `resultFd`, trusting none of it: the header must describe exactly the
// pixels that follow it, of a size judgeResultSize finds sound. The file is sealed before its size
// is taken, so it must be a memory file that allows sealing, which no other
// process holds. A size the decoder noted ahead, in the file or as `seen`
// by the caller earlier, must be the header's. Only a sound result the
// caller's `canShow` (if given) accepts changes `image`: Loaded, else
// Unavailable or Refused. `rowsTaken`: the rows from the top the caller has
// already taken as bands, whose pages it will not read again.
DecodeOutcome adoptDecodedImage(int resultFd, const DecodeLimits &limits, DecodedImage &image,
                                const ShowableCheck &canShow = {}, const SizeNote &seen = {}, int rowsTaken = 0);

// A decode under way in a decoder process of its own. Going, it stops the
// decoder if it is still at work.
class RunningDecode {
public:
    explicit RunningDecode(std::unique_ptr<WarmDecoder::Process> process);
    ~RunningDecode();
    RunningDecode(const RunningDecode &) = delete;
    RunningDecode &operator=(const RunningDecode &) = delete;

    // Becomes readable when the decoder ends; -1 where the kernel has no
    // process descriptors, and then only polling ended() tells.
    int endNotifier() const;
    // Whether the decoder has ended, by itself or stopped.
    bool ended();
    // Wall-clock milliseconds after which the decoder is to be stopped: its
    // own CPU limit catches a busy loop, this one a decoder that sleeps.
    int deadlineMs() const;
    // Stops the decoder at once.
    void stop();
    // How many bytes of the file the decoder has read through, as it last
    // noted; 0 before its first note. Its word only, which may be any number.
    std::uint64_t bytesRead() const;
    // The size the decoder noted its picture would have, once it has read
    // the file's header: the first sound note it is seen to give, then that
    // one whatever it writes later. The result must have that size, or
    // finish() takes nothing.
    bool notedSize(int &width, int &height);
    // The rows of the noted size the decoder has noted ready since the last
    // band, while it works; false while there are none. The band's pixels
    // stay mapped until this object goes.
    bool readyBand(PixelBand &band);
    // Once ended: what came of it, and only on success a changed `image`.
    // A picture the decoder refused as too large is offered to `canShow`
    // all the same, so that the caller learns its size.
    DecodeOutcome finish(DecodedImage &image, const ShowableCheck &canShow = {});

private:
    void offerRefusedSize(const ShowableCheck &canShow);
    // Notes the end, and logs what the decoder said.
    void reaped();

    std::unique_ptr<WarmDecoder::Process> process_;
    int status_ = 0;
    bool ended_ = false;
    bool stopped_ = false;
    bool talking_ = false;
    SizeNote noted_{};
    std::unique_ptr<ResultBands> bands_;
};

// One decode in a decoder started for it alone.
DecodeOutcome loadImageFileIsolated(const QString &decoderPath, const QString &fileName, DecodedImage &image,
                                    const std::function<void()> &whileWaiting = {},
                                    const ShowableCheck &canShow = {});
