/*
 * Keeps a list of recently opened files in the settings and mirrors it in a menu. The settings
 * hold the only copy: each change reads the list, alters it, stores it and builds the menu again
 * from what was stored. Choosing an entry either opens the file or drops the entry and reports
 * why.
 */
#include "RecentFiles.h"

#include "UnreadableReason.h"
#include "ViewerSettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {
const char *const kKey = "recentFiles";
} // namespace

RecentFiles::RecentFiles(QMenu *menu, std::function<void(const QString &)> open,
                         std::function<void(const QString &, const QString &)> gone)
    : QObject(menu), pMenu(menu), fnOpen(std::move(open)), fnGone(std::move(gone))
{
    rebuild();
}

QStringList RecentFiles::files() const
{
    // A longer list in the settings is cut on reading, too.
    return viewerSettings().value(QLatin1String(kKey)).toStringList().mid(0, kMaxFiles);
}

void RecentFiles::store(const QStringList &list)
{
    // Stored first, because rebuild() reads the list back from the settings.
    viewerSettings().setValue(QLatin1String(kKey), list);
    rebuild();
}

void RecentFiles::add(const QString &path)
{
    QStringList list = files();
    // Taken out before it goes in front, so a path appears once: adding B to A, B, C gives B, A,
    // C. Paths are compared as exact text.
    list.removeAll(path);
    list.prepend(path);
    store(list.mid(0, kMaxFiles));
}

void RecentFiles::rebuild()
{
    pMenu->clear();
    const QStringList list = files();
    for (int i = 0; i < list.size(); ++i) {
        // The number is the accelerator; an ampersand in a name is no accelerator.
        const QString name = QDir::toNativeSeparators(list[i]).replace(QLatin1Char('&'), QLatin1String("&&"));
        // Only the first nine have a single digit to offer. The name is filled in last, so a "%1"
        // within it stays as it is.
        QAction *action = pMenu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : name);
        const QString path = list[i];
        // Queued: choosing rebuilds the menu, which must not delete the
        // action while it is still telling of its trigger.
        connect(action, &QAction::triggered, this, [this, path] { choose(path); }, Qt::QueuedConnection);
    }
    pMenu->addSeparator();
    QAction *clear = pMenu->addAction(QStringLiteral("Clear Menu"));
    clear->setObjectName(QStringLiteral("actionClear_Recent"));
    clear->setEnabled(!list.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { store({}); }, Qt::QueuedConnection);
}

void RecentFiles::choose(const QString &path)
{
    // Checked at the moment of choosing, since the file may have gone after the menu was built; a
    // folder of that name does not count either.
    if (QFileInfo(path).isFile()) {
        fnOpen(path);
        return;
    }
    QStringList list = files();
    list.removeAll(path);
    // The entry is gone from settings and menu before the callback hears of it.
    store(list);
    fnGone(path, unreadableReason(path));
}
