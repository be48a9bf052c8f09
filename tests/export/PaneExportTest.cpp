// The panes' files as File > Export Panes... and --export-panes write them,
// against what each pane's framebuffer holds, read back at the same moment.
#include "FileDialogDriver.h"
#include "MainWindowFixture.h"
#include "PaneExport.h"
#include "PngSignificantBits.h"
#include "TestDisplay.h"
#include "TestPattern.h"
#include "Xdotool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>

namespace {

class PaneExport : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        ASSERT_TRUE(folder.isValid());
        // Every channel apart, so that a swapped channel shows.
        window->showPattern(channelRamps());
    }

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every pixel of the file against the codes `pane` holds now.
    static void expectFileHolds(const QString &file, zpvGLWidget *pane)
    {
        const PaneCodes held = pane->readPane();
        ASSERT_GT(held.bits, 0);
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        ASSERT_EQ(image.width(), held.width);
        ASSERT_EQ(image.height(), held.height);
        EXPECT_EQ(image.depth() == 64, held.bits == 10) << "a file at another depth than its pane";
        int wrong = 0;
        for (int y = 0; y < held.height; ++y)
            for (int x = 0; x < held.width; ++x) {
                const PaneCode &c = held.codes[std::size_t(y) * std::size_t(held.width) + std::size_t(x)];
                const QRgba64 p = image.pixelColor(x, y).rgba64();
                if (held.bits == 10)
                    wrong += p.red() != widenedCode(c.r, 10) || p.green() != widenedCode(c.g, 10)
                          || p.blue() != widenedCode(c.b, 10);
                else
                    wrong += p.red8() != c.r || p.green8() != c.g || p.blue8() != c.b;
            }
        EXPECT_EQ(wrong, 0) << "pixels of " << file.toStdString() << " that differ from the pane";
    }

    QTemporaryDir folder;
};

TEST_F(PaneExport, EachFileHoldsItsPaneAtItsOwnDepth)
{
    ASSERT_TRUE(exportPanes(left, right, folder.path(), false).isEmpty());
    const bool tenBits = testDisplayDepth() == 30;
    const QString leftName = tenBits ? "left.png" : "left-8-bit.png";
    EXPECT_EQ(paneExportNames(left), QStringList({leftName, "right.png"}));
    expectFileHolds(path(leftName), left);
    expectFileHolds(path("right.png"), right);
    // The 10-bit file says how many of its 16 bits are the pane's, right
    // after its header; an 8-bit one needs no such mark.
    const QByteArray leftBytes = bytesOf(path(leftName));
    EXPECT_EQ(leftBytes.mid(33, 11) == QByteArray("\0\0\0\3sBIT\n\n\n", 11), tenBits);
    EXPECT_EQ(bytesOf(path("right.png")).indexOf("sBIT"), -1);
    // The ramps reach the 10-bit file with every code the pane holds, more
    // than 8 bits can give.
    if (tenBits) {
        const QImage image(path(leftName));
        QSet<int> greens;
        for (int x = 0; x < image.width(); ++x)
            greens.insert(image.pixelColor(x, image.height() / 2).rgba64().green());
        EXPECT_GT(greens.size(), 256);
    }
}

// A file is never replaced unasked, and an export that cannot be written
// leaves nothing behind.
TEST_F(PaneExport, RefusesWhatItCannotOrMayNotWrite)
{
    QFile there(path("right.png"));
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.write("mine");
    there.close();
    const QString taken = exportPanes(left, right, folder.path(), false);
    EXPECT_TRUE(taken.contains("already holds right.png")) << taken.toStdString();
    EXPECT_EQ(bytesOf(path("right.png")), "mine");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"right.png"});
    EXPECT_TRUE(exportPanes(left, right, folder.path(), true).isEmpty());
    expectFileHolds(path("right.png"), right);

    // Not even root may make files there.
    const QString unwritable = exportPanes(left, right, "/proc", false);
    EXPECT_TRUE(unwritable.startsWith("Cannot write /proc/")) << unwritable.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/proc/right.png"));
    const QString notAFolder = exportPanes(left, right, path("right.png"), false);
    EXPECT_TRUE(notAFolder.endsWith("is not a folder.")) << notAFolder.toStdString();
}

// As a user does it: the menu, the folder dialog; a second export into the
// same folder asks first, and the box's No keeps the files.
TEST_F(PaneExport, FromTheFileMenu)
{
    if (testOnWayland())
        GTEST_SKIP() << "the menus' places on the screen are known on X only";
    FileDialogDriver dialogs;
    dialogs.answerNext(FileDialogDriver::Answer::Choose, folder.path());
    QAction *entry = window->findChild<QAction *>("actionExport_Panes");
    ASSERT_TRUE(entry);
    QMenu *file = window->findChild<QMenu *>("menuFile");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {file->menuAction(), entry}));
    const QString leftName = paneExportNames(left).front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path("right.png")); }, 10000));
    expectFileHolds(path(leftName), left);

    // The question is answered here, not by the fixture's watcher, which
    // would press whatever button comes first.
    watcher.reset();
    QFile mine(path(leftName));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->button(QMessageBox::No))
            return;
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    answer.start(20);
    dialogs.answerNext(FileDialogDriver::Answer::Choose, folder.path());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {file->menuAction(), entry}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 10000));
    EXPECT_EQ(asked, QString("%1 already holds %2 and right.png. Replace?").arg(folder.path(), leftName));
    EXPECT_EQ(bytesOf(path(leftName)), "mine");
}

} // namespace
