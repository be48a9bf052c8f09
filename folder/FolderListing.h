#pragma once

#include <QString>
#include <QStringList>

// The images of the shown file's folder, in natural order, and the steps
// through them. The folder is read again at every step, so files added or
// removed meanwhile count; a shown file that has gone still has its place.
// Given a list of files instead, the steps go through that list in its own
// order, until a current file from outside it is set.
class FolderListing {
public:
    enum class Step { Next, Previous, First, Last };

    // `patterns` such as "*.png", matched without regard to case.
    explicit FolderListing(QStringList patterns);

    // The file shown now (or tried last while stepping): steps go on from it.
    void setCurrent(const QString &path);
    const QString &current() const { return strCurrent; }
    // The first of `paths` becomes the current file.
    void setGiven(const QStringList &paths);
    bool given() const { return !givenFiles.isEmpty(); }

    // The file a step leads to; empty at either end of the folder, or with
    // no current file.
    QString target(Step step);

    // Where the current file stands: k of n, k 0 if it is not among them.
    int position() const { return nPosition; }
    int count() const { return static_cast<int>(files.size()); }

private:
    void relist();
    QString givenTarget(Step step) const;

    QStringList namePatterns;
    QString strCurrent;
    QStringList givenFiles;  // absolute paths, in the order given
    QStringList files;  // absolute paths, in natural order of their names, or the given ones
    int nPosition = 0;
};

// The file name patterns of an open dialog's filters ("Images (*.png *.bmp)"),
// leaving out the catch-all "*".
QStringList filterPatterns(const QStringList &filters);
