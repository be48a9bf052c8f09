// Stepping through the shown file's folder, reloading it, watching it for
// changes and the recent files, with real keys and menu clicks.
#include "LoadingWindow.h"
#include "TestDisplay.h"
#include "ViewerSettings.h"
#include "Xdotool.h"
#include "zpvViewer.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

namespace {

// Each test starts from cleared viewer settings and a window that has the keyboard, so no recent
// file or watch setting from an earlier test can reach it.
class FolderAndReload : public LoadingWindow {
protected:
    void SetUp() override { setUpForKeys(); }
};

// The names are chosen so that other orders would fail: compared character by character, a10 comes
// before a2 and B1 before both, while the order expected here is a2, a5, a10, B1. Each step waits
// for a picture width or a status message, so a key that does nothing runs into the wait's time
// limit.
TEST_F(FolderAndReload, StepsThroughTheFoldersImagesInNaturalOrderWithoutWrapping)
{
    // Widths tell the pictures apart; a file that is no image sits among
    // them by name, and one that is named like an image but is none.
    const QString first = picture("a2.png", 2, 5);
    picture("a10.png", 10, 5);
    picture("B1.PNG", 11, 5);
    write("a3.txt", "not an image, not even by name\n");
    // Counted in the folder because its name fits, so the total is 4: a2, a5, a10 and B1, with
    // a3.txt left out. Its contents come into play when stepping reaches it.
    write("a5.png", "not an image, only by name\n");
    ASSERT_NO_FATAL_FAILURE(openAndWait(first));
    EXPECT_EQ(fact("statusFileName"), "a2.png");
    EXPECT_EQ(fact("statusImageSize"), "2 x 5");
    EXPECT_EQ(fact("statusFolderPlace"), "1 of 4");
    EXPECT_FALSE(fact("statusImageFormat").isEmpty());
    EXPECT_TRUE(fact("statusZoom").endsWith(" %"));

    const std::size_t boxes = boxesSinceStart();
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Down", [&] { return news().startsWith("a5.png: "); }));
    EXPECT_TRUE(news().contains("not an image")) << news().toStdString();
    EXPECT_EQ(boxesSinceStart(), boxes) << "a failure while stepping came up in a box";
    EXPECT_TRUE(showing(2)) << "the picture went with the file that did not open";
    // The place follows the file that was tried, not the picture still on screen. If it stayed at
    // 1, the next step would run into a5.png again.
    EXPECT_EQ(fact("statusFolderPlace"), "2 of 4");
    // Stepping goes on from the file that did not open.
    ASSERT_NO_FATAL_FAILURE(pressUntil("space", [&] { return showing(10); }));
    EXPECT_EQ(fact("statusFolderPlace"), "3 of 4");
    ASSERT_NO_FATAL_FAILURE(pressUntil("Next", [&] { return showing(11); }));
    EXPECT_EQ(fact("statusFileName"), "B1.PNG");
    // B1.PNG is 4 of 4, so this step has nowhere to go; a wrap would bring back width 2 instead of
    // the message.
    ASSERT_NO_FATAL_FAILURE(pressUntil("Next", [&] { return news() == "last file"; }));
    EXPECT_TRUE(showing(11));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Home", [&] { return showing(2); }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("BackSpace", [&] { return news() == "first file"; }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("End", [&] { return showing(11); }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Prior", [&] { return showing(10); }));
    EXPECT_EQ(fact("statusFolderPlace"), "3 of 4");
    EXPECT_EQ(boxesSinceStart(), boxes);
}

TEST_F(FolderAndReload, ReloadKeepsZoomAndPanWhenTheSizeStays)
{
    const QString path = picture("edited.png", 64, 48, Qt::red);
    ASSERT_NO_FATAL_FAILURE(openAndWait(path));
    ASSERT_NO_FATAL_FAILURE(pressUntil("1", [&] { return viewer()->zoom() == 1.0f; }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Right", [&] { return viewer()->panX() != 0.0f; }));
    const float panX = viewer()->panX();
    picture("edited.png", 64, 48, Qt::blue);
    // A picture of the same size gives no sign of the reload in its width, so the count of images
    // taken is read before the key and waited on after it.
    unsigned before = viewer()->imagesTaken();
    ASSERT_NO_FATAL_FAILURE(pressUntil("F5", [&] { return viewer()->imagesTaken() > before; }));
    EXPECT_EQ(viewer()->zoom(), 1.0f);
    EXPECT_EQ(viewer()->panX(), panX);
    const PaneImage shown = readBack(left);
    // underImagePixel reckons without pan. At zoom 1 an image pixel is one pane pixel, so adding
    // panX to x moves the probe along with the picture.
    EXPECT_TRUE(showsColour(underImagePixel(shown, 64, 48, 32 + panX, 24), Qt::blue));

    // Another size is another picture: it starts fitted.
    picture("edited.png", 32, 48, Qt::green);
    before = viewer()->imagesTaken();
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+r", [&] { return viewer()->imagesTaken() > before; }));
    EXPECT_EQ(viewer()->textureWidth(), 32);
    EXPECT_EQ(viewer()->panX(), 0.0f);
    // The zoom was exactly 1 until now, so a larger value shows that the small picture was fitted
    // afresh and did not keep the old zoom.
    EXPECT_GT(viewer()->zoom(), 1.0f);
}

TEST_F(FolderAndReload, WatchedFileReloadsWithinASecondAfterAnEditAndARenameReplace)
{
    if (testOnWayland())
        GTEST_SKIP() << "chooses from menus by their place on the screen";
    QAction *watch = action("actionWatch_for_Changes");
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->isChecked()) << "watching is off until the user turns it on";
    const QString path = picture("watched.png", 40, 30, Qt::red);
    ASSERT_NO_FATAL_FAILURE(openAndWait(path));
    // Off: an edit changes nothing.
    unsigned before = viewer()->imagesTaken();
    picture("watched.png", 40, 30, Qt::green);
    // Longer than the second a watched reload may take below, so a reload wrongly under way would
    // show up in the count.
    QTest::qWait(1500);
    EXPECT_EQ(viewer()->imagesTaken(), before);

    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {menu("menuFile")->menuAction(), watch}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->isChecked(); }, 5000));
    // The order matters. A rename puts another file behind the same name, so a watch tied to the
    // old file would miss what follows: the second rename and the last write in place show that
    // watching goes on after a replacement.
    const struct {
        const char *how;
        QColor colour;
        bool byRename;
    } edits[] = {{"written in place", Qt::blue, false},
                 {"renamed over", Qt::yellow, true},
                 {"renamed over again", Qt::magenta, true},
                 {"written in place after", Qt::cyan, false}};
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.how);
        // Read before the edit, since the reload may come as soon as the file changes.
        before = viewer()->imagesTaken();
        if (edit.byRename) {
            const QString fresh = picture("watched.png.tmp", 40, 30, edit.colour);
            ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            picture("watched.png", 40, 30, edit.colour);
        }
        QElapsedTimer clock;
        clock.start();
        // The wait is longer than the limit checked next, so a late reload and a missing one fail
        // with different messages.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > before; }, 5000)) << "no reload";
        EXPECT_LT(clock.elapsed(), 1000);
        // Lets a further reload from the same edit finish before the colour is read and the next
        // round takes its count.
        QTest::qWait(400);
        EXPECT_TRUE(showsColour(underImagePixel(readBack(left), 40, 30, 20, 15), edit.colour));
    }
    // Remembered for the next window.
    window.reset();
    // The old window is gone before this one is built, so the setting can come only from what was
    // stored. The pane pointers left and right belonged to the old window and must not be used
    // from here on.
    window = std::make_unique<zpvViewerWin>();
    EXPECT_TRUE(action("actionWatch_for_Changes")->isChecked());
    action("actionWatch_for_Changes")->setChecked(false);
}

TEST_F(FolderAndReload, RecentFilesNewestFirstDropTheGoneAndClear)
{
    if (testOnWayland())
        GTEST_SKIP() << "chooses from menus by their place on the screen";
    const QString older = picture("older.png", 12, 7);
    const QString newer = picture("newer.png", 13, 7);
    ASSERT_NO_FATAL_FAILURE(openAndWait(older));
    ASSERT_NO_FATAL_FAILURE(openAndWait(newer));
    // Opening the older file again must move it to the front, not list it twice.
    ASSERT_NO_FATAL_FAILURE(openAndWait(older));
    QMenu *recent = menu("menuOpen_Recent");
    ASSERT_TRUE(recent);
    QStringList entries;
    for (QAction *entry : recent->actions())
        if (!entry->isSeparator())
            entries << entry->text();
    EXPECT_EQ(entries, QStringList({"&1 " + QDir::toNativeSeparators(older), "&2 " + QDir::toNativeSeparators(newer),
                                    "Clear Menu"}));

    // Chosen from the menu, a file opens.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {menu("menuFile")->menuAction(), recent->menuAction(),
                                                                recent->actions()[1]}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(13); }, 20000));

    // One that has gone is dropped, and the status bar says why.
    ASSERT_TRUE(QFile::remove(older));
    const std::size_t boxes = boxesSinceStart();
    // Opening newer.png moved it to the front, so index 1, which was newer.png in the choice
    // before, is now the removed older.png.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {menu("menuFile")->menuAction(), recent->menuAction(),
                                                                recent->actions()[1]}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return news().contains("older.png"); }, 5000)) << news().toStdString();
    EXPECT_EQ(boxesSinceStart(), boxes);
    // Separators count here, unlike in the list of entries above: newer.png, a separator and Clear
    // Menu make 3.
    EXPECT_EQ(recent->actions().size(), 3) << "the gone file is still listed";
    EXPECT_TRUE(showing(13));

    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {menu("menuFile")->menuAction(), recent->menuAction(),
                                                                recent->actions().last()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->actions().size() == 2; }, 5000));
    EXPECT_FALSE(recent->actions().last()->isEnabled());
}

} // namespace
