#include "BackgroundOpen.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// How often the progress is told, and how often the decoder is looked at
// where the kernel gives no process descriptor to wait on.
constexpr int kProgressEveryMs = 100;
constexpr int kPollEveryMs = 10;
constexpr int kSizePollEveryMs = 2;
constexpr int kBandPollEveryMs = 2;
// A decoder notes the size right after reading the header, or never.
constexpr int kSizeNoteWithinMs = 1000;
} // namespace

BackgroundOpen::BackgroundOpen(WarmDecoder &decoder, std::function<void(DecodeOutcome, DecodedImage &)> done,
                               std::function<void(double)> progress, QObject *parent)
    : QObject(parent), rDecoder(decoder), fnDone(std::move(done)), fnProgress(std::move(progress))
{
    poll.setInterval(kPollEveryMs);
    connect(&poll, &QTimer::timeout, this, [this] {
        if (!pRunning)
            return;
        if (pRunning->ended() || clock.elapsed() >= pRunning->deadlineMs())
            end();
    });
    sizePoll.setInterval(kSizePollEveryMs);
    connect(&sizePoll, &QTimer::timeout, this, &BackgroundOpen::lookForSizeNote);
    bandPoll.setInterval(kBandPollEveryMs);
    connect(&bandPoll, &QTimer::timeout, this, &BackgroundOpen::lookForBand);
    progressTimer.setInterval(kProgressEveryMs);
    connect(&progressTimer, &QTimer::timeout, this, &BackgroundOpen::tellProgress);
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(kProgressAfterMs);
    connect(&progressDelay, &QTimer::timeout, this, [this] {
        tellProgress();
        progressTimer.start();
    });
}

BackgroundOpen::~BackgroundOpen() = default;

bool BackgroundOpen::start(const QString &fileName, const ShowableCheck &canShow)
{
    cancel();
    DecodeOutcome failure = DecodeOutcome::Unavailable;
    std::unique_ptr<RunningDecode> running = rDecoder.start(fileName, failure);
    if (!running) {
        DecodedImage none;
        fnDone(failure, none);
        return false;
    }
    follow(fileName, std::move(running), canShow);
    return true;
}

void BackgroundOpen::follow(const QString &fileName, std::unique_ptr<RunningDecode> running,
                            const ShowableCheck &canShow)
{
    cancel();
    pRunning = std::move(running);
    fnCanShow = canShow;
    nFileBytes = QFileInfo(fileName).size();
    clock.start();
    if (pRunning->endNotifier() >= 0) {
        pEndNotifier = std::make_unique<QSocketNotifier>(pRunning->endNotifier(), QSocketNotifier::Read);
        connect(pEndNotifier.get(), &QSocketNotifier::activated, this, &BackgroundOpen::end);
    }
    // Also the deadline's keeper where the notifier tells the end.
    poll.start(pEndNotifier ? kProgressEveryMs : kPollEveryMs);
    sizePoll.start();
    progressDelay.start();
    // A decode started before the window may have got far already.
    lookForSizeNote();
}

void BackgroundOpen::lookForSizeNote()
{
    int width = 0;
    int height = 0;
    if (!pRunning || clock.elapsed() > kSizeNoteWithinMs) {
        sizePoll.stop();
        return;
    }
    if (!pRunning->notedSize(width, height))
        return;
    sizePoll.stop();
    if (fnSizeNoted)
        fnSizeNoted(width, height);
    if (fnBand)
        bandPoll.start();
}

void BackgroundOpen::lookForBand()
{
    PixelBand band;
    if (pRunning && pRunning->readyBand(band) && !fnBand(band))
        bandPoll.stop();
}

void BackgroundOpen::cancel()
{
    poll.stop();
    sizePoll.stop();
    bandPoll.stop();
    progressDelay.stop();
    progressTimer.stop();
    // It may be telling of the end right now: it goes once that is done.
    if (pEndNotifier) {
        pEndNotifier->setEnabled(false);
        pEndNotifier.release()->deleteLater();
    }
    pRunning.reset();  // stops a decoder still at work
}

void BackgroundOpen::end()
{
    std::unique_ptr<RunningDecode> running = std::move(pRunning);
    const ShowableCheck canShow = fnCanShow;
    cancel();
    if (!running)
        return;
    if (!running->ended())
        running->stop();
    DecodedImage image;
    const DecodeOutcome outcome = running->finish(image, canShow);
    running.reset();
    fnDone(outcome, image);
}

void BackgroundOpen::tellProgress()
{
    if (!pRunning)
        return;
    // The decoder's own count, trusted no further than to the whole file.
    const std::uint64_t read = pRunning->bytesRead();
    fnProgress(read > 0 && nFileBytes > 0 ? std::min(1.0, double(read) / double(nFileBytes)) : -1.0);
}
