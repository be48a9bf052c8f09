#include "FileWatch.h"

#include <QFileInfo>

namespace {
// Long enough for a writer's burst of changes to end, short enough that the
// new picture is up within a second.
constexpr int kSettleMs = 250;
} // namespace

FileWatch::FileWatch(std::function<void()> changed, QObject *parent) : QObject(parent), fnChanged(std::move(changed))
{
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, [this] {
        // Gone for good, or not back yet: the folder's next change tells.
        if (QFileInfo(strFile).isFile())
            fnChanged();
    });
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::noteChange);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Only the shown file's coming back counts, not every file of the folder.
        if (!watcher.files().contains(strFile) && QFileInfo(strFile).isFile())
            noteChange();
    });
}

bool FileWatch::setEnabled(bool bOn)
{
    bEnabled = bOn;
    return rewatch();
}

bool FileWatch::setFile(const QString &path)
{
    strFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    return rewatch();
}

bool FileWatch::rewatch()
{
    settle.stop();
    unwatchAll();
    if (!bEnabled || strFile.isEmpty())
        return true;
    // Without its folder a file replaced by renaming would drop out unseen.
    if (watcher.addPath(strFile) && watcher.addPath(QFileInfo(strFile).absolutePath()))
        return true;
    unwatchAll();
    return false;
}

void FileWatch::unwatchAll()
{
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty())
        watcher.removePaths(watched);
}

void FileWatch::noteChange()
{
    // A file replaced by renaming leaves the watch: its path is watched anew.
    if (!watcher.files().contains(strFile) && QFileInfo(strFile).isFile())
        watcher.addPath(strFile);
    settle.start();
}
