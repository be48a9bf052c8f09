#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

// File > Open Recent: the last files opened, newest first, remembered
// between runs, and "Clear Menu". Choosing a file that has gone drops it.
class RecentFiles : public QObject {
public:
    static constexpr int kMaxFiles = 10;

    // `open` opens a chosen file that is still there; `gone` hears of one
    // that is not, with the reason, after it has been dropped.
    RecentFiles(QMenu *menu, std::function<void(const QString &)> open,
                std::function<void(const QString &, const QString &)> gone);

    void add(const QString &path);
    QStringList files() const;

private:
    void store(const QStringList &files);
    void rebuild();
    void choose(const QString &path);

    QMenu *pMenu;
    std::function<void(const QString &)> fnOpen;
    std::function<void(const QString &, const QString &)> fnGone;
};
