#include "ImageOpener.h"

#include "BackgroundOpen.h"
#include "FileWatch.h"
#include "FrameTimes.h"
#include "RecentFiles.h"
#include "UnreadableReason.h"
#include "ViewerSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {
const char *const kWatchSetting = "watchForChanges";
} // namespace

ImageOpener::ImageOpener(const QString &decoderPath, const QStringList &folderPatterns, OpenTarget target,
                         QMenu *recentMenu, QAction *watchAction, QObject *parent)
    : QObject(parent), display(std::move(target)), pDecoder(std::make_unique<WarmDecoder>(decoderPath)),
      pWatchAction(watchAction), folder(folderPatterns)
{
    pOpen = new BackgroundOpen(
        *pDecoder, [this](DecodeOutcome outcome, DecodedImage &image) { ended(outcome, image); },
        [this](double fDone) { progress(fDone); }, this);
    // Storage for the picture is made while the decoder works: fresh storage
    // can cost more than the decode, and then it costs only the difference.
    pOpen->onSizeNoted([this](int nWidth, int nHeight) {
        noteStartupStage("noted");
        display.prepareStorage(nWidth, nHeight, current.origin == Origin::Reference);
        noteStartupStage("storage");
    });
    // The picture is then whole one band's upload after the decoder ends.
    pOpen->onBand([this](const PixelBand &band) {
        return display.uploadBand && display.uploadBand(band, current.origin == Origin::Reference);
    });
    pRecent = new RecentFiles(
        recentMenu, [this](const QString &path) { open(path); },
        [this](const QString &path, const QString &reason) {
            display.say(
                QStringLiteral("%1 is gone from the recent files: %2.").arg(QFileInfo(path).fileName(), reason));
        });
    pWatch = new FileWatch([this] { watchedChange(); }, this);
    pWatchAction->setCheckable(true);
    pWatchAction->setChecked(viewerSettings().value(QLatin1String(kWatchSetting), false).toBool());
    pWatch->setEnabled(pWatchAction->isChecked());
    connect(pWatchAction, &QAction::toggled, this, [this](bool bOn) {
        viewerSettings().setValue(QLatin1String(kWatchSetting), bOn);
        if (!bOn)
            bChangeWaits = false;
        if (!pWatch->setEnabled(bOn))
            watchFailed();
    });
}

// The open goes before the decoder it works with.
ImageOpener::~ImageOpener()
{
    delete pOpen;
}

void ImageOpener::open(const QString &fileName, std::unique_ptr<RunningDecode> started)
{
    begin(fileName, Origin::User, std::move(started));
}

void ImageOpener::openReference(const QString &fileName)
{
    begin(fileName, Origin::Reference);
}

void ImageOpener::openReferenceNext(const QString &fileName)
{
    if (bOpening)
        strReferenceNext = fileName;
    else
        openReference(fileName);
}

void ImageOpener::giveFiles(const QStringList &files)
{
    folder.setGiven(files);
}

void ImageOpener::begin(const QString &fileName, Origin origin, std::unique_ptr<RunningDecode> started)
{
    if (fileName.isEmpty())
        return;
    // Replaced, it shows nothing, and its storage goes before the next
    // picture's is made.
    if (bOpening) {
        pOpen->cancel();
        display.dropPreparedStorage();
    }
    current = Open{fileName, origin, ImageShape()};
    bOpening = true;
    display.setOpening(true);
    const auto canShow = [this](const ImageShape &shape) {
        current.shape = shape;
        return display.canShow(shape);
    };
    if (started)
        pOpen->follow(fileName, std::move(started), canShow);
    else
        pOpen->start(fileName, canShow);
}

void ImageOpener::ended(DecodeOutcome outcome, DecodedImage &image)
{
    noteStartupStage("decoded");
    const Open open = current;
    bOpening = false;
    display.setOpening(false);
    // The next file's decoder gets ready while the user looks at this
    // picture or reads why it did not open, once the event loop has had its
    // turn: starting a process then costs the picture nothing.
    QTimer::singleShot(0, this, [this] { pDecoder->prepare(); });
    OpenFailure failure;
    failure.outcome = outcome;
    failure.picture = open.shape;
    if (outcome == DecodeOutcome::Loaded && open.origin == Origin::Reference) {
        if (display.showReference(open.file, image)) {
            afterOpen();
            return;
        }
        failure.graphicsMemory = true;
    } else if (outcome == DecodeOutcome::Loaded) {
        const bool bReload = open.origin == Origin::Reload || open.origin == Origin::Watched;
        if (display.showPicture(open.file, image, bReload && open.file == strShown)) {
            noteStartupStage("taken");
            shown(open);
            afterOpen();
            return;
        }
        failure.graphicsMemory = true;
    }
    display.dropPreparedStorage();
    failed(open, failure);
    afterOpen();
}

void ImageOpener::shown(const Open &open)
{
    // A change that waited was one of a file no longer shown.
    if (open.file != strShown)
        bChangeWaits = false;
    strShown = open.file;
    folder.setCurrent(open.file);
    watchFile(open.file);
    if (open.origin == Origin::User)
        pRecent->add(folder.current());
    display.showPlace(folder.position(), folder.count(), folder.given());
}

void ImageOpener::failed(const Open &open, OpenFailure failure)
{
    failure.limits = DecodeLimits::fromEnvironment();
    if (failure.outcome == DecodeOutcome::Unreadable)
        failure.unreadableReason = unreadableReason(open.file);
    // Stepping goes on from a file that did not open, and a box at every
    // such file would stand in the way; so would one each time a watched
    // file is caught half written.
    if (open.origin == Origin::Step) {
        folder.setCurrent(open.file);
        display.showPlace(folder.position(), folder.count(), folder.given());
    }
    display.tellFailure(open.file, failure, open.origin == Origin::Step || open.origin == Origin::Watched);
}

// A change that came during an open of the user's is taken now, unless
// another open has begun meanwhile (the box of a failure runs the loop).
void ImageOpener::afterOpen()
{
    if (!bOpening && !strReferenceNext.isEmpty())
        openReference(std::exchange(strReferenceNext, QString()));
    if (bOpening || !bChangeWaits)
        return;
    bChangeWaits = false;
    if (!strShown.isEmpty() && QFileInfo(strShown).isFile())
        begin(strShown, Origin::Watched);
}

void ImageOpener::watchedChange()
{
    if (strShown.isEmpty())
        return;
    if (bOpening && current.origin != Origin::Watched) {
        bChangeWaits = true;
        return;
    }
    begin(strShown, Origin::Watched);
}

void ImageOpener::watchFile(const QString &fileName)
{
    if (!pWatch->setFile(fileName))
        watchFailed();
}

void ImageOpener::watchFailed()
{
    const QString name = QFileInfo(strShown).fileName();
    pWatchAction->setChecked(false);
    display.say(QStringLiteral("Watch for Changes is off: %1 cannot be watched (the system's limit of watched "
                               "files is reached, or its file system does not tell of changes).")
                    .arg(name));
}

void ImageOpener::abandon()
{
    if (!bOpening)
        return;
    pOpen->cancel();
    bOpening = false;
    display.dropPreparedStorage();
    display.setOpening(false);
    QTimer::singleShot(0, this, [this] { pDecoder->prepare(); });
}

void ImageOpener::cancel()
{
    if (!bOpening)
        return;
    abandon();
    display.say(QStringLiteral("Open cancelled"));
    afterOpen();
}

void ImageOpener::pictureReplaced()
{
    abandon();
    strShown.clear();
    bChangeWaits = false;
    watchFile(QString());
}

QString ImageOpener::currentFile() const
{
    return bOpening && current.origin != Origin::Reference ? current.file : folder.current();
}

void ImageOpener::step(FolderListing::Step step)
{
    const QString from = currentFile();
    if (from.isEmpty())
        return;
    folder.setCurrent(from);
    const QString target = folder.target(step);
    if (target.isEmpty()) {
        const bool bTowardsStart = step == FolderListing::Step::Previous || step == FolderListing::Step::First;
        display.say(bTowardsStart ? QStringLiteral("first file") : QStringLiteral("last file"));
        return;
    }
    begin(target, Origin::Step);
}

void ImageOpener::reload()
{
    if (!bOpening) {
        begin(strShown, Origin::Reload);
        return;
    }
    // The open under way starts afresh, as the command that began it.
    const Origin origin = current.origin == Origin::Watched ? Origin::Reload : current.origin;
    begin(QString(current.file), origin);
}

void ImageOpener::prepareDecoder(int largestSide)
{
    pDecoder->setLargestSide(largestSide);
    pDecoder->prepare();
}

bool ImageOpener::opening() const
{
    return bOpening;
}

void ImageOpener::progress(double fDone)
{
    const QString name = QFileInfo(current.file).fileName();
    display.say(fDone < 0.0 ? QStringLiteral("Opening %1 ...").arg(name)
                            : QStringLiteral("Opening %1: %2 %").arg(name).arg(std::lround(fDone * 100.0)));
}
