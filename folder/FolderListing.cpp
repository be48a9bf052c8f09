/*
 * Keeps a list of absolute paths and the current file's place in it, and works out which file a
 * step leads to. Setting a current file or a given list rebuilds that list, and so does each
 * request for a target, so the position is fresh before it is used. A step only returns a path:
 * the current file stays put until the caller sets it.
 */
#include "FolderListing.h"

#include "NaturalOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

FolderListing::FolderListing(QStringList patterns) : namePatterns(std::move(patterns)) {}

void FolderListing::setCurrent(const QString &path)
{
    // Made absolute because the lists hold absolute paths and are searched by plain string
    // comparison.
    strCurrent = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!givenFiles.contains(strCurrent))
        givenFiles.clear();
    relist();
}

void FolderListing::setGiven(const QStringList &paths)
{
    givenFiles.clear();
    for (const QString &path : paths)
        givenFiles << QFileInfo(path).absoluteFilePath();
    // An empty list gives an empty current file, which relist() turns into no files and position
    // 0.
    strCurrent = givenFiles.value(0);
    relist();
}

void FolderListing::relist()
{
    files.clear();
    nPosition = 0;
    if (strCurrent.isEmpty())
        return;
    if (given()) {
        files = givenFiles;
        nPosition = static_cast<int>(files.indexOf(strCurrent)) + 1;
        return;
    }
    const QFileInfo current(strCurrent);
    QDir folder = current.absoluteDir();
    folder.setNameFilters(namePatterns);
    // Name filters match without regard to case unless QDir::CaseSensitive
    // is among these. A file that cannot be read stays: opening it says why.
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Unsorted);
    QStringList names = folder.entryList();
    std::sort(names.begin(), names.end(), naturalLess);
    for (const QString &name : names)
        files << folder.absoluteFilePath(name);
    const int at = static_cast<int>(files.indexOf(strCurrent));
    // Counted from 1: index 2 becomes position 3, while a file that is gone or matches no pattern
    // gets 0.
    nPosition = at < 0 ? 0 : at + 1;
}

QString FolderListing::target(Step step)
{
    relist();
    if (strCurrent.isEmpty() || files.isEmpty())
        return QString();
    if (given())
        return givenTarget(step);
    // The current file's place, whether or not it is still there: the
    // first file at or after it and the first one after it.
    const QString name = QFileInfo(strCurrent).fileName();
    // Both searches need the order relist() sorted by. With a1 and a3 listed and a2 deleted, both
    // land on a3, so Next gives a3 and Previous a1.
    const auto from = std::lower_bound(files.cbegin(), files.cend(), name, [](const QString &path, const QString &n) {
        return naturalLess(QFileInfo(path).fileName(), n);
    });
    const auto after = std::upper_bound(files.cbegin(), files.cend(), name, [](const QString &n, const QString &path) {
        return naturalLess(n, QFileInfo(path).fileName());
    });
    QString found;
    switch (step) {
    case Step::Next:
        if (after != files.cend())
            found = *after;
        break;
    case Step::Previous:
        if (from != files.cbegin())
            found = *(from - 1);
        break;
    case Step::First:
        found = files.first();
        break;
    case Step::Last:
        found = files.last();
        break;
    }
    // First or Last may land on the file already shown, which counts as no step.
    return found == strCurrent ? QString() : found;
}

// The current file is always among those given.
QString FolderListing::givenTarget(Step step) const
{
    const int at = nPosition - 1;
    int to = at;
    switch (step) {
    case Step::Next:
        to = at + 1;
        break;
    case Step::Previous:
        to = at - 1;
        break;
    case Step::First:
        to = 0;
        break;
    case Step::Last:
        to = static_cast<int>(files.size()) - 1;
        break;
    }
    // An index of -1 or one past the end makes value() return an empty string, so neither end
    // needs its own check.
    return to == at ? QString() : files.value(to);
}

QStringList filterPatterns(const QStringList &filters)
{
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    QStringList patterns;
    for (const QString &filter : filters) {
        // A filter without parentheses captures nothing and so adds no patterns.
        const QRegularExpressionMatch match = inParentheses.match(filter);
        for (const QString &pattern : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (pattern != QLatin1String("*"))
                patterns << pattern;
    }
    return patterns;
}
