/*
 * Builds a new viewer window for a test, feeds it files from a temporary folder and reads back its
 * panes, status bar and message boxes. Most checks work by difference: a helper notes a count of
 * dialogs, boxes or images taken, acts, and then looks for the count to rise. Opening goes either
 * through the dialog, with its answer queued beforehand, or straight to the window by path. In
 * both cases the decode runs on in the background, so the helpers wait for it to end before they
 * return.
 */
#include "LoadingWindow.h"

#include "HeldDecode.h"
#include "TestFiles.h"
#include "ViewerSettings.h"
#include "Xdotool.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <cstring>

const char *const kImageFilter =
    "Image Files (*.bmp *.cut *.jpg *.pcd *.pcx *.png *.tga *.tif *.gif *.dds *.dcx *.psd *.hdr)";
const char *const kMoreImageFilter = "More Image Files (*.exr *.tiff *.jpeg *.dib *.targa)";

// Exact to the bit, with no tolerance for rounding. The sizes are compared first, so that memcmp
// never reads past the shorter buffer.
bool PaneImage::operator==(const PaneImage &other) const
{
    return width == other.width && height == other.height && pixels.size() == other.pixels.size()
        && std::memcmp(pixels.data(), other.pixels.data(), pixels.size() * sizeof(Rgba16)) == 0;
}

void LoadingWindow::SetUp()
{
    // A desktop's platform theme could put a native dialog in front, which no
    // widget lookup reaches; the tests drive Qt's own dialog.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    ASSERT_TRUE(dir.isValid());
    // The watcher and the driver come before the window, because a box may come up while the
    // window starts, and a modal one would hold up the test until something closes it.
    watcher = std::make_unique<ModalBoxWatcher>();
    driver = std::make_unique<FileDialogDriver>();
    window = std::make_unique<zpvViewerWin>(HeldDecode::decoderPath(), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    left = window->findChild<zpvGLWidget *>("Image10BWidget");
    right = window->findChild<zpvGLWidget *>("Image8BWidget");
    ASSERT_TRUE(left && right);
    startupBoxes = watcher->seen().size();
}

void LoadingWindow::setUpForKeys()
{
    viewerSettings().clear();
    // Named with its class, since a plain SetUp() would call a derived fixture's override, which
    // may be the caller of this very method. The settings are cleared first so that the new window
    // cannot pick them up.
    LoadingWindow::SetUp();
    // A failed ASSERT in SetUp returns from that function only, so without this check the keyboard
    // would be taken for a window that may not exist.
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(takeKeyboard(window.get()));
}

void LoadingWindow::TearDown()
{
    EXPECT_EQ(driver->pendingAnswers(), 0u) << "a queued answer found no dialog";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    window.reset();
}

zpvViewer *LoadingWindow::viewer() const
{
    return window->viewer();
}

void LoadingWindow::trigger(const char *actionName)
{
    auto *action = window->findChild<QAction *>(actionName);
    ASSERT_NE(action, nullptr) << actionName;
    action->trigger();
}

void LoadingWindow::openThroughDialog(FileDialogDriver::Answer answer, const QString &path)
{
    const std::size_t before = driver->seen().size();
    // Queued before the trigger, because the trigger returns only after the modal dialog has been
    // answered and closed.
    driver->answerNext(answer, path);
    ASSERT_NO_FATAL_FAILURE(trigger("actionOpen_Image"));
    ASSERT_EQ(driver->seen().size(), before + 1) << "no open dialog came up";
    // The decode goes on in the background; a warning, if any, is up and
    // closed again by the time it ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 90000)) << "the open never ended";
    const FileDialogDriver::Seen &seen = driver->seen().back();
    EXPECT_TRUE(seen.answered);
    EXPECT_FALSE(seen.refused) << "the dialog would not take " << qPrintable(path);
    EXPECT_EQ(seen.title, "Open Image");
    // Always the root, never where the previous file came from.
    EXPECT_EQ(seen.directory, "/");
    EXPECT_EQ(seen.nameFilters, (QStringList{kImageFilter, kMoreImageFilter, "All files (*)"}));
    EXPECT_EQ(seen.selectedNameFilter, kImageFilter);
    EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_FALSE(seen.busyCursorShown) << "the wait cursor is up while the user chooses";
}

QString LoadingWindow::imageInformation()
{
    const std::size_t before = watcher->seen().size();
    trigger("actionImage_Information");
    // Not an ASSERT, because those return without a value and this method has to return a string.
    // A failure gives an empty one.
    if (watcher->seen().size() != before + 1) {
        ADD_FAILURE() << "expected one information box, saw " << watcher->seen().size() - before;
        return QString();
    }
    const ModalBoxWatcher::Seen &box = watcher->seen().back();
    EXPECT_EQ(box.title, "Corvane");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_TRUE(box.parentVisible);
    return box.text;
}

std::size_t LoadingWindow::boxesSinceStart() const
{
    return watcher->seen().size() - startupBoxes;
}

PaneImage LoadingWindow::readBack(zpvGLWidget *pane)
{
    PaneImage image;
    image.pixels = readPane(pane, viewer(), image.width, image.height);
    EXPECT_FALSE(image.pixels.empty());
    return image;
}

Rgba16 LoadingWindow::underImagePixel(const PaneImage &pane, int imageWidth, int imageHeight, double x,
                                      double y) const
{
    // Both panes centre the picture on the size the zoom was fitted to, its
    // top-left corner on a whole pixel.
    const double zoom = viewer()->zoom();
    // The 0.5 rounds the edge to the nearest whole pixel. For a viewport 800 wide and an image 5
    // wide at zoom 1, 400 - 2.5 + 0.5 gives 398; the centre of image pixel 2 is then at 398 + 2.5,
    // which is pane pixel 400. The pixel asked for must lie inside the pane.
    const double leftEdge = std::floor(viewer()->viewportWidth() / 2 - imageWidth * zoom / 2.0 + 0.5);
    const double topEdge = std::floor(viewer()->viewportHeight() / 2 - imageHeight * zoom / 2.0 + 0.5);
    const int px = static_cast<int>(std::floor(leftEdge + (x + 0.5) * zoom));
    const int py = static_cast<int>(std::floor(topEdge + (y + 0.5) * zoom));
    return pane.at(px, py);
}

QString LoadingWindow::save(const QImage &image, const QString &name, const char *format)
{
    // Without a format Qt goes by the name's suffix. The path is returned even when saving failed,
    // since the failure recorded here does not end the test.
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format)) << qPrintable(path);
    return path;
}

QString LoadingWindow::write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes)) << qPrintable(path);
    return path;
}

bool nearColour(const Rgba16 &pixel, const QColor &colour, double tolerance)
{
    // Multiplying by 257 spreads 8 bits over 16 exactly, as 255 * 257 is 65535. A tolerance of
    // 0.01 allows 655 per channel, well above the 64 or so between two levels of a 10-bit pane.
    const double limit = tolerance * 65535.0;
    return std::abs(pixel.r - colour.red() * 257) <= limit && std::abs(pixel.g - colour.green() * 257) <= limit
        && std::abs(pixel.b - colour.blue() * 257) <= limit;
}

::testing::AssertionResult showsColour(const Rgba16 &pixel, const QColor &colour, double tolerance)
{
    if (nearColour(pixel, colour, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pane shows " << pixel.r << "/" << pixel.g << "/" << pixel.b
                                         << ", expected " << colour.red() * 257 << "/" << colour.green() * 257
                                         << "/" << colour.blue() * 257;
}

QString LoadingWindow::picture(const QString &name, int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    // The format is given outright so that names such as watched.png.tmp work too. An existing
    // file of that name is overwritten, which the reload tests use as their edit.
    return save(image, name, "PNG");
}

void LoadingWindow::openAndWait(const QString &path)
{
    const unsigned before = viewer()->imagesTaken();
    window->openImage(path);
    // Only for files that do open: a failed one takes no image, and the wait then runs its full 20
    // seconds. The count also works when the new picture has the size of the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > before && !window->isOpening(); }, 20000));
}

void LoadingWindow::pressUntil(const QString &keys, const std::function<bool()> &done)
{
    ASSERT_NO_FATAL_FAILURE(pressKeys({keys}));
    // The keys are sent once and not repeated. The condition should be false beforehand, or the
    // wait ends at once and proves nothing about the key. A timeout is recorded but lets the test
    // go on.
    EXPECT_TRUE(QTest::qWaitFor(done, 20000))
        << keys.toStdString() << ": now at " << QFileInfo(window->currentFile()).fileName().toStdString()
        << ", status bar says \"" << news().toStdString() << "\"";
}

QString LoadingWindow::fact(const char *label) const
{
    auto *found = window->statusBar()->findChild<QLabel *>(label);
    // A missing label gives a text that no expected value matches, so the comparison fails and the
    // test does not crash.
    return found ? found->text() : QStringLiteral("(no label)");
}

QString LoadingWindow::news() const
{
    return window->statusBar()->currentMessage();
}

bool LoadingWindow::showing(int width) const
{
    // Tells pictures apart by width alone, so the pictures in a test need different widths.
    return viewer()->textureWidth() == width;
}

QAction *LoadingWindow::action(const char *name) const
{
    // Null when the window has no action of that name, so check the result before relying on it.
    return window->findChild<QAction *>(name);
}

QMenu *LoadingWindow::menu(const char *name) const
{
    return window->findChild<QMenu *>(name);
}
