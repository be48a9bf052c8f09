#pragma once

#include "FolderListing.h"
#include "IsolatedDecode.h"
#include "OpenFailureMessage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BackgroundOpen;
class FileWatch;
class QAction;
class QMenu;
class RecentFiles;

// What the opener asks of the window that shows its pictures.
struct OpenTarget {
    // Whether the display could hold a picture of this shape.
    std::function<bool(const ImageShape &)> canShow;
    // Storage for the picture on its way, made while it decodes, width and
    // height, and whether it is to be the reference; and let go again when
    // that picture will not come.
    std::function<void(int, int, bool)> prepareStorage;
    std::function<void()> dropPreparedStorage;
    // A band of that picture's rows, top first, into that storage, and
    // whether it took it; it shows nothing of them until the picture is whole.
    std::function<bool(const PixelBand &, bool)> uploadBand;
    // Puts the decoded picture of the file up, keeping zoom and pan if the
    // last argument says so and the size stays. false: the display could not
    // take it, and the picture shown before stays as it was.
    std::function<bool(const QString &, DecodedImage &, bool)> showPicture;
    // The same for the reference the picture is compared with.
    std::function<bool(const QString &, DecodedImage &)> showReference;
    // Where the shown or tried file stands among those steps go through:
    // k of n, and whether they are the files given rather than a folder.
    std::function<void(int, int, bool)> showPlace;
    // Why a file did not open: in a box, or quietly in the status bar.
    std::function<void(const QString &, const OpenFailure &, bool)> tellFailure;
    // Passing news in the status bar.
    std::function<void(const QString &)> say;
    // An open is under way, or none is any longer.
    std::function<void(bool)> setOpening;
};

// Opening files: the decoder, the open under way, the place among the files
// steps go through, the watch on the shown file and the recent files. It
// keeps apart the file whose picture is shown and the one being opened:
// - the user's latest command wins: an open, a step or a reload replaces
//   the open under way, which then shows nothing at all;
// - a watched change never replaces a command of the user's: it waits
//   until that open has ended;
// - a step goes on from the open under way, a reload reloads it;
// - the watch follows the shown file.
class ImageOpener : public QObject {
    Q_OBJECT

public:
    // Steps go through the images of a folder that match `folderPatterns`;
    // File > Open Recent lists its files in `recentMenu`, and `watchAction`
    // becomes File > "Watch for Changes".
    ImageOpener(const QString &decoderPath, const QStringList &folderPatterns, OpenTarget target,
                QMenu *recentMenu, QAction *watchAction, QObject *parent = nullptr);
    ~ImageOpener() override;

    // The user's own open; `started` carries on a decode of `fileName`
    // begun before the window was.
    void open(const QString &fileName, std::unique_ptr<RunningDecode> started = {});
    // The user's open of the picture the shown one is compared with: it
    // goes the way of every open, and leaves the shown file, the place and
    // the watch as they are.
    void openReference(const QString &fileName);
    // The same once the open under way has ended, as the command line asks.
    void openReferenceNext(const QString &fileName);
    // The files the command line gave, in its order: steps go through
    // them instead of the folder, until a file from elsewhere is opened.
    void giveFiles(const QStringList &files);
    void step(FolderListing::Step step);
    void reload();
    // Stops the open under way, keeping the picture, and says so.
    void cancel();
    // Something that is no file (a pattern, the test image) replaces the
    // picture: an open under way would replace it in turn, and the watch
    // has no file left to follow.
    void pictureReplaced();
    // The next file's decoder gets ready: the first picture needs it. Its
    // pictures can have no side longer than `largestSide` (the driver's
    // largest texture; 0: not known).
    void prepareDecoder(int largestSide);

    bool opening() const;
    // The file whose picture is shown; empty for none, or one that is no file.
    const QString &shownFile() const { return strShown; }
    // The file steps go on from: the open under way (unless it is of a
    // reference), else the last shown or stepped to.
    QString currentFile() const;
    // A change of the shown file waits for the open under way to end.
    bool changeWaits() const { return bChangeWaits; }

private:
    enum class Origin { User, Step, Reload, Watched, Reference };
    struct Open {
        QString file;
        Origin origin = Origin::User;
        ImageShape shape;
    };

    void begin(const QString &fileName, Origin origin, std::unique_ptr<RunningDecode> started = {});
    void ended(DecodeOutcome outcome, DecodedImage &image);
    void shown(const Open &open);
    void failed(const Open &open, OpenFailure failure);
    // Leaves the open under way, which shows nothing: it is over.
    void abandon();
    void afterOpen();
    void watchedChange();
    void watchFile(const QString &fileName);
    // Unchecks the watch and says why.
    void watchFailed();
    void progress(double fDone);

    OpenTarget display;
    std::unique_ptr<WarmDecoder> pDecoder;
    BackgroundOpen *pOpen = nullptr;
    FileWatch *pWatch = nullptr;
    RecentFiles *pRecent = nullptr;
    QAction *pWatchAction = nullptr;
    FolderListing folder;
    Open current;
    bool bOpening = false;
    QString strShown;
    // A change of the shown file came during an open of the user's.
    bool bChangeWaits = false;
    QString strReferenceNext;
};
