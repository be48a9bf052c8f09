// The folder's images in the order people count, and the steps through them.
#include "FolderListing.h"
#include "NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(NaturalOrder, NumbersCountAndCaseDoesNot)
{
    // Each pair must sort strictly. "a10" before "B1" fails in plain byte order, where 'B' (66)
    // precedes 'a' (97), and "frame 2 b" before "frame 10 a" shows a number deciding before the
    // letters after it. "A1" and "a01" match "a1" in letters and value, yet the tie must still be
    // broken, so that different names do not compare as equal.
    const struct {
        const char *before;
        const char *after;
    } pairs[] = {
        {"a2", "a10"},      {"a10", "B1"},          {"a9.png", "a10.png"},  {"img007", "img8"},
        {"x99999999999999999999", "x100000000000000000000"},  // longer than any integer type
        {"a", "a1"},        {"A1", "a1"},           {"a01", "a1"},          {"frame 2 b", "frame 10 a"},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(std::string(pair.before) + " < " + pair.after);
        // Asking in both directions catches a comparison that answers "less" whichever name comes
        // first, which no sort could use.
        EXPECT_LT(naturalCompare(pair.before, pair.after), 0);
        EXPECT_GT(naturalCompare(pair.after, pair.before), 0);
    }
    EXPECT_EQ(naturalCompare("same10", "same10"), 0);
}

TEST(FilterPatterns, TakesThePatternsOfEveryFilterButTheCatchAll)
{
    EXPECT_EQ(filterPatterns({"Images (*.png *.bmp)", "More (*.exr)", "All files (*)"}),
              QStringList({"*.png", "*.bmp", "*.exr"}));
}

class Folder : public ::testing::Test {
protected:
    // Five of the seven files match the listing's patterns, B1.PNG and c3.Hdr only when case is
    // ignored. The folder's name ends in .png too, so a listing that took folders would count six.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"a10.png", "B1.PNG", "notes.txt", "a2.png", "a1.tif", "README", "c3.Hdr"})
            touch(name);
        ASSERT_TRUE(QDir(dir.path()).mkdir("z9.png"));  // a folder, not a file
    }

    void touch(const char *name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString at(const char *name) const { return QFileInfo(dir.filePath(name)).absoluteFilePath(); }
    static QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

    QTemporaryDir dir;
    FolderListing listing{{"*.png", "*.tif", "*.hdr"}};
};

TEST_F(Folder, StepsThroughImagesOnlyInNaturalOrder)
{
    listing.setCurrent(at("a1.tif"));
    QStringList visited{nameOf(listing.current())};
    for (QString next = listing.target(FolderListing::Step::Next); !next.isEmpty();
         next = listing.target(FolderListing::Step::Next)) {
        listing.setCurrent(next);
        visited << nameOf(next);
        // Five images end the loop well short of ten; a listing that wrapped round would otherwise
        // keep it going for ever.
        ASSERT_LT(visited.size(), 10) << "stepping does not end";
    }
    EXPECT_EQ(visited, QStringList({"a1.tif", "a2.png", "a10.png", "B1.PNG", "c3.Hdr"}));
    // Positions count from one, which leaves 0 free for a current file that is not in the folder.
    EXPECT_EQ(listing.position(), 5);
    EXPECT_EQ(listing.count(), 5);
}

TEST_F(Folder, EndsDoNotWrap)
{
    // An empty target means there is nowhere to move, so First on the first image and Last on the
    // last one give it as well.
    const struct {
        const char *from;
        FolderListing::Step step;
        const char *to;  // empty: nothing that way
    } cases[] = {
        {"a1.tif", FolderListing::Step::Previous, ""}, {"a1.tif", FolderListing::Step::First, ""},
        {"c3.Hdr", FolderListing::Step::Next, ""},     {"c3.Hdr", FolderListing::Step::Last, ""},
        {"a10.png", FolderListing::Step::Previous, "a2.png"}, {"a10.png", FolderListing::Step::First, "a1.tif"},
        {"a10.png", FolderListing::Step::Last, "c3.Hdr"},     {"a10.png", FolderListing::Step::Next, "B1.PNG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        listing.setCurrent(at(c.from));
        const QString target = listing.target(c.step);
        EXPECT_EQ(nameOf(target), QString(c.to));
    }
}

TEST_F(Folder, AFileThatHasGoneKeepsItsPlace)
{
    listing.setCurrent(at("a10.png"));
    EXPECT_EQ(listing.position(), 3);
    // The file goes after setCurrent(), so the steps have to start from where its name would sort,
    // between a2.png and B1.PNG. The count must drop from 5 to 4 without another setCurrent().
    ASSERT_TRUE(QFile::remove(at("a10.png")));
    EXPECT_EQ(nameOf(listing.target(FolderListing::Step::Next)), "B1.PNG");
    EXPECT_EQ(nameOf(listing.target(FolderListing::Step::Previous)), "a2.png");
    EXPECT_EQ(listing.position(), 0);
    EXPECT_EQ(listing.count(), 4);
}

} // namespace
