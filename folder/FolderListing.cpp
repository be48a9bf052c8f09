/*
 * Reads the current file's folder into a sorted list of absolute paths and finds a file's
 * neighbours in it by binary search. Both setCurrent and target go through relist, so asking for a
 * step also refreshes position and count. target leaves the current file as it is; moving on takes
 * a setCurrent with the path it returned. A separate helper turns dialog filters into name
 * patterns.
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
    strCurrent = QFileInfo(path).absoluteFilePath();
    relist();
}

void FolderListing::relist()
{
    // Reset before the early return, so that without a current file position and count both read
    // 0.
    files.clear();
    nPosition = 0;
    if (strCurrent.isEmpty())
        return;
    const QFileInfo current(strCurrent);
    QDir folder = current.absoluteDir();
    folder.setNameFilters(namePatterns);
    // Name filters match without regard to case unless QDir::CaseSensitive
    // is among these. A file that cannot be read stays: opening it says why.
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Unsorted);
    QStringList names = folder.entryList();
    // This has to be the order target searches by, or its binary searches land in the wrong place.
    std::sort(names.begin(), names.end(), naturalLess);
    for (const QString &name : names)
        files << folder.absoluteFilePath(name);
    const int at = static_cast<int>(files.indexOf(strCurrent));
    nPosition = at < 0 ? 0 : at + 1;
}

QString FolderListing::target(Step step)
{
    relist();
    if (strCurrent.isEmpty() || files.isEmpty())
        return QString();
    // The current file's place, whether or not it is still there: the
    // first file at or after it and the first one after it.
    const QString name = QFileInfo(strCurrent).fileName();
    // With a2 and a10 listed and the current a3 gone, both bounds land on a10: Next gives a10,
    // Previous a2.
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
    // First asked for at the first file finds that file itself, which counts as no step.
    return found == strCurrent ? QString() : found;
}

QStringList filterPatterns(const QStringList &filters)
{
    // Only the first parenthesised group of a filter is read; a filter without one adds no
    // patterns.
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    QStringList patterns;
    for (const QString &filter : filters) {
        const QRegularExpressionMatch match = inParentheses.match(filter);
        for (const QString &pattern : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (pattern != QLatin1String("*"))
                patterns << pattern;
    }
    return patterns;
}
