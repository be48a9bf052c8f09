#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Tells when the shown file changes on disk, once the writing has settled,
// also when an editor replaces it by renaming a new file over it: the old
// file goes from the watch then, and the folder's change brings the new one
// back into it.
class FileWatch : public QObject {
public:
    explicit FileWatch(std::function<void()> changed, QObject *parent = nullptr);

    // Off: nothing is watched, whatever file is set. Both return false
    // when the watch is on and the file could not be watched (the system's
    // limit of watches reached, a file system that tells of no changes):
    // then nothing is watched.
    bool setEnabled(bool bOn);
    bool enabled() const { return bEnabled; }
    bool setFile(const QString &path);

private:
    bool rewatch();
    void unwatchAll();
    void noteChange();

    std::function<void()> fnChanged;
    QFileSystemWatcher watcher;
    QTimer settle;
    QString strFile;
    bool bEnabled = false;
};
