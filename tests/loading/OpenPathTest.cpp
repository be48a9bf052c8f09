// What the open path promises whatever comes when: the user's latest
// command wins, a watched change waits for the user's open, a step goes on
// from the open under way, the watch follows the shown file, storage made
// for a replaced open goes at once, an upload the driver fails keeps the
// picture, and a watch that cannot be set says so. Decodes are held for
// certain where the order matters, and keys and menus are the real ones.
#include "HeldDecode.h"
#include "ImageOpener.h"
#include "LoadingWindow.h"
#include "TestDisplay.h"
#include "ViewerSettings.h"
#include "Xdotool.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <epoxy/gl.h>

namespace {
// While set, the kernel's watches seem used up, as when the system's limit
// of inotify watches is reached.
std::atomic<bool> watchesRunOut{false};
} // namespace

// Stands in for the C library's, for every caller in this process.
extern "C" int inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    using Real = int (*)(int, const char *, uint32_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "inotify_add_watch"));
    if (watchesRunOut || !real) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, path, mask);
}

namespace {

class OpenPath : public LoadingWindow {
protected:
    void SetUp() override { setUpForKeys(); }

    void TearDown() override
    {
        watchesRunOut = false;
        LoadingWindow::TearDown();
    }

    ImageOpener *opener() const { return window->findChild<ImageOpener *>(); }

    // "Open Image..." chosen, the dialog answered, and the open left running.
    void beginThroughDialog(const QString &path)
    {
        driver->answerNext(FileDialogDriver::Answer::Choose, path);
        ASSERT_NO_FATAL_FAILURE(trigger("actionOpen_Image"));
        ASSERT_TRUE(window->isOpening());
        // The keys went to the dialog while it was up.
        ASSERT_NO_FATAL_FAILURE(takeKeyboard(window.get()));
    }

    void watchOn()
    {
        action("actionWatch_for_Changes")->setChecked(true);
        ASSERT_TRUE(action("actionWatch_for_Changes")->isChecked());
    }

    // An editor's save: a new file renamed over the old one.
    void saveOver(const QString &path, int width, int height, const QColor &colour)
    {
        const QString fresh = picture(QFileInfo(path).fileName() + ".new", width, height, colour);
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    }

    bool shows(const QColor &colour, int width, int height)
    {
        return showsColour(underImagePixel(readBack(left), width, height, width / 2.0, height / 2.0), colour);
    }
};

TEST_F(OpenPath, AWatchedChangeWaitsForTheUsersOpenAndF5StartsThatOpenAfresh)
{
    ASSERT_NO_FATAL_FAILURE(watchOn());
    const QString first = picture("first.png", 40, 30, Qt::red);
    ASSERT_NO_FATAL_FAILURE(openAndWait(first));
    const QString second = picture("second.png", 60, 30, Qt::blue);
    HeldDecode hold(second);
    const unsigned taken = viewer()->imagesTaken();
    // On weston the keyboard does not come back to the window once the dialog
    // has gone, and F5 is pressed below: there the user opens it as a drop does.
    if (testOnWayland()) {
        window->openImage(second);
    } else {
        ASSERT_NO_FATAL_FAILURE(beginThroughDialog(second));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.waiting(); }, 10000));

    ASSERT_NO_FATAL_FAILURE(saveOver(first, 40, 30, Qt::green));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener()->changeWaits(); }, 10000)) << "the change was never seen";
    EXPECT_TRUE(window->isOpening()) << "the change cancelled the user's open";
    EXPECT_EQ(window->currentFile(), second);
    EXPECT_TRUE(hold.waiting());

    // The reload key reloads what the user asked for: the open under way.
    const std::set<long> before = hold.waiters();
    ASSERT_NO_FATAL_FAILURE(pressKeys({"F5"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.waiting() && hold.waiters() != before; }, 10000))
        << "F5 did not start the open afresh";
    EXPECT_EQ(window->currentFile(), second);
    EXPECT_EQ(viewer()->imagesTaken(), taken) << "something was shown meanwhile";

    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 20000));
    EXPECT_EQ(viewer()->textureWidth(), 60);
    EXPECT_EQ(viewer()->imagesTaken(), taken + 1);
    EXPECT_TRUE(shows(Qt::blue, 60, 30));
    // The change was one of a file no longer shown: nothing follows.
    EXPECT_FALSE(opener()->changeWaits());
    EXPECT_FALSE(window->isOpening());
    EXPECT_EQ(boxesSinceStart(), 0u);
    // Started afresh, it is still the user's own open.
    QMenu *recent = menu("menuOpen_Recent");
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_TRUE(recent->actions().first()->text().endsWith("second.png"));
}

TEST_F(OpenPath, AChangeThatWaitedIsTakenWhenTheUsersOpenFails)
{
    ASSERT_NO_FATAL_FAILURE(watchOn());
    const QString first = picture("first.png", 40, 30, Qt::red);
    ASSERT_NO_FATAL_FAILURE(openAndWait(first));
    const QString notes = write("notes.png", "not an image at all\n");
    HeldDecode hold(notes);
    window->openImage(notes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.waiting(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(saveOver(first, 40, 30, Qt::green));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener()->changeWaits(); }, 10000)) << "the change was never seen";
    const unsigned taken = viewer()->imagesTaken();
    hold.release();
    // The box says why the user's file did not open; then the change is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > taken && !window->isOpening(); }, 20000));
    EXPECT_EQ(boxesSinceStart(), 1u);
    EXPECT_TRUE(shows(Qt::green, 40, 30));
    EXPECT_EQ(fact("statusFileName"), "first.png");
}

TEST_F(OpenPath, TwoQuickStepsGoOnFromTheOpenUnderWay)
{
    const QString a1 = picture("a1.png", 10, 8);
    const QString a2 = picture("a2.png", 20, 8);
    picture("a3.png", 30, 8);
    ASSERT_NO_FATAL_FAILURE(openAndWait(a1));
    HeldDecode hold(a2);
    const unsigned taken = viewer()->imagesTaken();
    ASSERT_NO_FATAL_FAILURE(pressKeys({"Page_Down"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.waiting(); }, 10000));
    EXPECT_EQ(window->currentFile(), a2);
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Down", [&] { return showing(30) && !window->isOpening(); }));
    EXPECT_EQ(fact("statusFolderPlace"), "3 of 3");
    EXPECT_EQ(fact("statusFileName"), "a3.png");
    EXPECT_EQ(viewer()->imagesTaken(), taken + 1) << "the step that was replaced showed its picture";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hold.waiting(); }, 1000)) << "the replaced decoder was left behind";
    // And back again from there, not from where the first step began.
    hold.release();
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Up", [&] { return showing(20) && !window->isOpening(); }));
}

TEST_F(OpenPath, TheWatchFollowsTheShownFileAfterAStepThatFailed)
{
    ASSERT_NO_FATAL_FAILURE(watchOn());
    const QString a1 = picture("a1.png", 40, 30, Qt::red);
    write("a2.png", "not an image, only by name\n");
    ASSERT_NO_FATAL_FAILURE(openAndWait(a1));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Down", [&] { return news().startsWith("a2.png: "); }));
    EXPECT_EQ(fact("statusFolderPlace"), "2 of 2");
    const unsigned taken = viewer()->imagesTaken();
    ASSERT_NO_FATAL_FAILURE(saveOver(a1, 40, 30, Qt::blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > taken && !window->isOpening(); }, 10000))
        << "the shown file was not reloaded; the status bar says \"" << news().toStdString() << "\"";
    EXPECT_TRUE(shows(Qt::blue, 40, 30));
    EXPECT_EQ(fact("statusFileName"), "a1.png");
}

TEST_F(OpenPath, StorageMadeForAnOpenThatIsReplacedGoesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openAndWait(picture("first.png", 40, 30)));
    const QString large = picture("large.png", 640, 480, Qt::blue);
    // A BMP: its size is noted by no decoder ahead of its pixels, so any
    // storage there is after the replacing open began is the replaced one's.
    QImage image(20, 10, QImage::Format_RGB888);
    image.fill(Qt::green);
    const QString small = save(image, "small.bmp", "BMP");
    HeldDecode largeHold(large);
    HeldDecode smallHold(small);
    window->openImage(large);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->preparedTexture() != zpvViewer::kNoTexture; }, 10000))
        << "no storage was made for the picture on its way";
    window->openImage(small);
    EXPECT_EQ(viewer()->preparedTexture(), zpvViewer::kNoTexture) << "the replaced open's storage stayed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return smallHold.waiting(); }, 10000));
    EXPECT_EQ(viewer()->preparedTexture(), zpvViewer::kNoTexture);
    smallHold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 20000));
    EXPECT_TRUE(showing(20));
    EXPECT_EQ(viewer()->preparedTexture(), zpvViewer::kNoTexture);
}

// A pixel unpack buffer far smaller than any picture makes every upload
// fail in the driver itself, as a lack of graphics memory does.
TEST_F(OpenPath, AnUploadTheDriverFailsKeepsThePictureZoomAndPanAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(openAndWait(picture("first.png", 40, 30, Qt::red)));
    ASSERT_NO_FATAL_FAILURE(pressUntil("1", [&] { return viewer()->zoom() == 1.0f; }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Right", [&] { return viewer()->panX() != 0.0f; }));
    const float zoom = viewer()->zoom();
    const float panX = viewer()->panX();
    const unsigned taken = viewer()->imagesTaken();
    const PaneImage before = readBack(left);
    ASSERT_TRUE(right->makeCurrent());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 4, nullptr, GL_STATIC_DRAW);

    window->openImage(picture("second.png", 64, 48, Qt::blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening() && boxesSinceStart() == 1; }, 20000));
    ASSERT_TRUE(right->makeCurrent());
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);

    EXPECT_TRUE(watcher->seen().back().text.contains("There is not enough graphics memory for this picture"))
        << watcher->seen().back().text.toStdString();
    EXPECT_TRUE(watcher->seen().back().text.contains("second.png"));
    EXPECT_EQ(viewer()->imagesTaken(), taken);
    EXPECT_EQ(viewer()->textureWidth(), 40);
    EXPECT_EQ(viewer()->zoom(), zoom);
    EXPECT_EQ(viewer()->panX(), panX);
    EXPECT_EQ(viewer()->preparedTexture(), zpvViewer::kNoTexture);
    EXPECT_EQ(fact("statusFileName"), "first.png");
    EXPECT_EQ(window->currentFile(), QFileInfo(dir.filePath("first.png")).absoluteFilePath());
    EXPECT_TRUE(readBack(left) == before) << "the left pane shows something else";
}

TEST_F(OpenPath, AWatchThatCannotBeSetSaysSoAndLeavesTheItemUnchecked)
{
    if (testOnWayland())
        GTEST_SKIP() << "chooses from menus by their place on the screen";
    QAction *watch = action("actionWatch_for_Changes");
    const QList<QAction *> path{menu("menuFile")->menuAction(), watch};
    ASSERT_NO_FATAL_FAILURE(openAndWait(picture("first.png", 40, 30)));
    watchesRunOut = true;
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return news().contains("cannot be watched"); }, 5000)) << news().toStdString();
    EXPECT_TRUE(news().contains("first.png"));
    EXPECT_FALSE(watch->isChecked());
    EXPECT_FALSE(viewerSettings().value("watchForChanges").toBool());

    // Set, it stays set until the next file cannot be watched.
    watchesRunOut = false;
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->isChecked(); }, 5000));
    watchesRunOut = true;
    ASSERT_NO_FATAL_FAILURE(openAndWait(picture("second.png", 60, 30)));
    EXPECT_FALSE(watch->isChecked());
    EXPECT_TRUE(news().contains("second.png cannot be watched")) << news().toStdString();
}

// The window closed while the open dialog is up (as a window manager's close
// button does it) ends the program, as every close of the window does; the
// toolkit alone left it running with no window at all.
TEST_F(OpenPath, ClosingTheWindowWhileTheOpenDialogIsUpEndsTheProgram)
{
    driver.reset();  // the dialog stays up, as nobody answers it
    bool bClosed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!bClosed && qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            bClosed = true;
            window->close();
        }
    });
    watch.start(20);
    QTimer::singleShot(0, window.get(), [this] { trigger("actionOpen_Image"); });
    // Should the program go on, the dialog goes first so that the loops end.
    QTimer::singleShot(20000, window.get(), [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QCoreApplication::exit(1);
    });
    // The program's own loop: it alone starts afresh the loops that an exit
    // ends, for the tests that follow.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(bClosed) << "the open dialog never came up";
    EXPECT_FALSE(window->isVisible());
    driver = std::make_unique<FileDialogDriver>();
}

TEST_F(OpenPath, StepsGoThroughTheFilesGivenInTheirOrder)
{
    const QStringList given{picture("c.png", 30, 8), picture("a.png", 10, 8), picture("b.png", 20, 8)};
    picture("d.png", 40, 8);
    window->openGivenImages(given, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(30) && !window->isOpening(); }, 20000));
    EXPECT_EQ(fact("statusFolderPlace"), "1 of 3 given");
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Down", [&] { return showing(10) && !window->isOpening(); }));
    EXPECT_EQ(fact("statusFolderPlace"), "2 of 3 given");
    ASSERT_NO_FATAL_FAILURE(pressUntil("End", [&] { return showing(20) && !window->isOpening(); }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Page_Down", [&] { return news() == "last file"; }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Home", [&] { return showing(30) && !window->isOpening(); }));
    // A file from elsewhere leaves them: steps go through its folder again.
    ASSERT_NO_FATAL_FAILURE(openAndWait(dir.filePath("d.png")));
    EXPECT_EQ(fact("statusFolderPlace"), "4 of 4");
}

} // namespace
