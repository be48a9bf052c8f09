#pragma once

#include "IsolatedDecode.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// One file's decode at a time, without holding up the event loop: the
// window paints, menus open and the picture on screen pans and zooms while
// the decoder works. A new start stops the decode under way: the last wins.
class BackgroundOpen : public QObject {
public:
    // `done` hears the outcome and, when Loaded, the picture; `progress`,
    // from 300 ms into a decode on, hears how much of the file the decoder
    // has read, 0 to 1, or a negative value while that is unknown.
    BackgroundOpen(WarmDecoder &decoder, std::function<void(DecodeOutcome, DecodedImage &)> done,
                   std::function<void(double)> progress, QObject *parent = nullptr);
    ~BackgroundOpen() override;

    // false: it ended at once, and `done` has been told.
    bool start(const QString &fileName, const ShowableCheck &canShow);
    // Takes over a decode of `fileName` started elsewhere, as start() would
    // have started it.
    void follow(const QString &fileName, std::unique_ptr<RunningDecode> running, const ShowableCheck &canShow);
    // `sizeNoted` hears the picture's size as soon as the decoder notes it,
    // before the pixels are decoded, at most once a decode.
    void onSizeNoted(std::function<void(int, int)> sizeNoted) { fnSizeNoted = std::move(sizeNoted); }
    // `band` hears, after the size, each band of rows the decoder has
    // finished, until it returns false: nothing takes them.
    void onBand(std::function<bool(const PixelBand &)> band) { fnBand = std::move(band); }
    bool running() const { return pRunning != nullptr; }
    // Stops the decoder; `done` hears nothing of it.
    void cancel();

    static constexpr int kProgressAfterMs = 300;

private:
    void end();
    void tellProgress();
    void lookForSizeNote();
    void lookForBand();

    WarmDecoder &rDecoder;
    std::function<void(DecodeOutcome, DecodedImage &)> fnDone;
    std::function<void(double)> fnProgress;
    std::function<void(int, int)> fnSizeNoted;
    std::function<bool(const PixelBand &)> fnBand;
    std::unique_ptr<RunningDecode> pRunning;
    std::unique_ptr<QSocketNotifier> pEndNotifier;
    ShowableCheck fnCanShow;
    QTimer poll;
    // The size note comes early in a decode, and storage made from it is
    // worth more the sooner it starts: looked for often until it is there.
    QTimer sizePoll;
    // Bands come while the decoder converts, each worth uploading at once.
    QTimer bandPoll;
    QTimer progressDelay;
    QTimer progressTimer;
    QElapsedTimer clock;
    qint64 nFileBytes = 0;
};
