// "About ..." on both displays, and opening images by dropping them.
#include "AboutBox.h"
#include "FirstModal.h"
#include "MainWindowFixture.h"
#include "PaneProbe.h"
#include "TestDisplay.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"
#include "zpvViewerWin.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QRegularExpression>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the real main window through two entry points, the text that reports what each pane got
// from the GL driver and the dropping of files, and checks what the panes and the message boxes
// then show. Drops are synthetic Qt events sent straight to the window, entry before drop, then a
// wait for the background decode. Results are read back from the panes' pixels and from the
// renderer's own state. Test files live in a temporary directory owned by the fixture. The
// expected report depends on the window system and on the colour depth of the test display.
class AboutAndDrop : public MainWindowFixture {
protected:
    // The base fixture goes first, since the helpers below work on its window. A failed assertion
    // here keeps the test body from running, so no test writes into a directory that was not
    // created.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // sendEvent delivers synchronously, so the verdict can be read from the event as soon as it
    // returns, and the mime data on the stack outlives its use by the event.
    bool dragEnterAccepted(const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        return enter.isAccepted();
    }

    // As a real drag does: the drop reaches the window only if it took the entry.
    void drop(const QList<QUrl> &urls)
    {
        dragEnterAccepted(urls);
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        // The verdict on the entry is not checked here, so a test may also drop something the
        // window refuses. The wait below runs the event loop until the window is no longer opening
        // anything, for 90 seconds at most.
        QApplication::sendEvent(window.get(), &event);
        // The decode goes on in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 90000));
    }

    // The file name's suffix selects the format that save writes. The picture is 16 x 8 and has no
    // alpha, and tests rely on both its pure blue and its width.
    QString writeBluePng(const char *name)
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    Rgba16 centreOf(zpvGLWidget *pane)
    {
        int width = 0;
        int height = 0;
        const auto pixels = readPane(pane, window->viewer(), width, height);
        // Row-major index of the middle pixel: a pane read back as 200 x 100 gives 50 * 200 + 100
        // = 10100. An empty read-back makes at() throw instead of reading out of bounds.
        return pixels.at(std::size_t(height / 2) * width + width / 2);
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(AboutAndDrop, AboutTellsWhatEachPaneReallyGot)
{
    const QString text = window->aboutText();
    std::printf("%s\n", qPrintable(text));
    EXPECT_TRUE(text.startsWith("Veltra Corvane ")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Objects shared           yes"));
    EXPECT_TRUE(text.contains("llvmpipe"));
    if (testOnWayland()) {
        // The two values in a row are the left pane's and the right pane's. The spaces before each
        // may be of any number, so column widths can change, while the closing line break makes
        // the second value end its row.
        EXPECT_TRUE(text.contains(QRegularExpression("Window system, API +Wayland, EGL 1\\.\\d +Wayland, EGL 1\\.\\d\n")));
        // Never 1 on Wayland: a hidden window would hang the swap.
        EXPECT_TRUE(text.contains(QRegularExpression("Swap interval +0 +0\n")));
        EXPECT_TRUE(text.contains(QRegularExpression("Config / visual +0x[0-9a-f]+ / no visual +0x[0-9a-f]+ / no visual\n")));
    } else {
        EXPECT_TRUE(text.contains(QRegularExpression("Window system, API +X11, GLX 1\\.\\d +X11, GLX 1\\.\\d\n")));
        // The virtual server offers no swap control, so "unknown" is the honest answer there.
        EXPECT_TRUE(text.contains(QRegularExpression("Swap interval +(1|unknown) +(1|unknown)\n")));
        EXPECT_FALSE(text.contains("Buffer format"));
    }
    // The left pane asks for 10 bits a colour whatever the display, so the depth decides only what
    // it obtains. At depth 30 it gets them and no warning may appear; otherwise it falls back to 8
    // bits and the report must say so. The right pane asks for 8 and gets 8 in both cases.
    if (testDisplayDepth() == 30) {
        EXPECT_TRUE(text.contains(QRegularExpression("Asked R/G/B/A +10/10/10/2 +8/8/8/8\n")));
        EXPECT_TRUE(text.contains(QRegularExpression("Obtained R/G/B/A +10/10/10/2 +8/8/8/8\n")));
        if (testOnWayland())
            EXPECT_TRUE(text.contains(QRegularExpression("Buffer format +AR30 or AB30 +AR24 or AB24\n")));
        else
            EXPECT_TRUE(text.contains(QRegularExpression("\\(depth 30\\) .*\\(depth 32\\)\n")));
        EXPECT_FALSE(text.contains("Warning"));
    } else {
        EXPECT_TRUE(text.contains(QRegularExpression("Asked R/G/B/A +10/10/10/2 +8/8/8/8\n")));
        EXPECT_TRUE(text.contains(QRegularExpression("Obtained R/G/B/A +8/8/8/8 +8/8/8/8\n")));
        EXPECT_TRUE(text.contains("Warning: the left pane asked for 10/10/10/2 and got 8/8/8/8.\n"));
        EXPECT_FALSE(text.contains("Warning: the right pane"));
    }
}

// Whether every line of the box's text can be read whole where it stands:
// the start and the end of each line inside the view, nothing to scroll.
void expectEveryLineWhole(AboutBox &box)
{
    // Cursor rectangles are in viewport coordinates, so they can be compared directly with the
    // viewport's own rectangle.
    QPlainTextEdit *view = box.textView();
    const QRect visible = view->viewport()->rect();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    int lines = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next(), ++lines) {
        QTextCursor start(block);
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        EXPECT_TRUE(visible.contains(view->cursorRect(start))) << "line " << lines << " starts out of view";
        EXPECT_TRUE(visible.contains(view->cursorRect(end)))
            << "line " << lines << " is cut: \"" << qPrintable(block.text()) << "\"";
    }
    // Guards against a nearly empty box, for which the loop above would pass without having
    // checked much.
    EXPECT_GT(lines, 10);
    // Fixed-width, so that the panes' columns line up, whatever fonts the
    // machine has: the system's own fixed font where the toolkit takes it for
    // one, else another family that is, at the same size.
    const QFontInfo shown(view->font());
    // A QFont holds what was asked for, a QFontInfo what the machine matched to it. Family and
    // pitch are therefore compared through QFontInfo, the size through the request.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_TRUE(shown.fixedPitch()) << qPrintable(shown.family()) << " for the system's "
                                    << qPrintable(QFontInfo(system).family());
    EXPECT_EQ(view->font().pointSizeF(), system.pointSizeF());
    if (QFontInfo(system).fixedPitch()) {
        EXPECT_EQ(shown.family(), QFontInfo(system).family());
    }
}

// Sizes only: a Wayland client never learns where its windows stand.
bool fitsWithin(QSize room, QSize box)
{
    // Equal sizes fit: a box may fill the room exactly.
    return box.width() <= room.width() && box.height() <= room.height();
}

TEST_F(AboutAndDrop, AboutActionShowsEveryLineWhole)
{
    // The panes' text at its widest: llvmpipe's renderer and version strings,
    // which must fit whole on a screen of 1280 x 1024.
    const FirstModal<AboutBox> about(20, [&](AboutBox &box) {
        EXPECT_EQ(box.windowTitle(), "Corvane");
        EXPECT_EQ(box.text(), window->aboutText());
        expectEveryLineWhole(box);
        EXPECT_TRUE(fitsWithin(QSize(1280, 1024), box.frameGeometry().size()))
            << box.frameGeometry().width() << " x " << box.frameGeometry().height();
        EXPECT_TRUE(fitsWithin(box.screen()->availableGeometry().size(), box.frameGeometry().size()));
        // Closes the box from within the callback, after the checks that need it open.
        box.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    window->findChild<QAction *>("actionAbout")->trigger();
    // The expectations inside the callback would be skipped silently if no box appeared, so this
    // one makes that case fail.
    EXPECT_TRUE(about.seen()) << "no About box came up";
}

TEST_F(AboutAndDrop, AboutBoxTooLargeForTheScreenScrollsToEveryLine)
{
    // 12 + 400 + 4 = 416 characters, and with the 150 lines added below the text has 151 lines,
    // enough to overflow the box both ways.
    const QString longLine = QString("GL version  ") + QString(400, 'x') + " end";
    QStringList lines{longLine};
    for (int i = 0; i < 150; ++i)
        lines << QString("line %1").arg(i);
    AboutBox box("Corvane", lines.join('\n'), window.get());
    box.show();
    // The sizes and scroll ranges checked below are settled only once the window system has shown
    // the box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(fitsWithin(box.screen()->availableGeometry().size(), box.frameGeometry().size()))
        << box.frameGeometry().width() << " x " << box.frameGeometry().height() << " on "
        << box.screen()->availableGeometry().width() << " x " << box.screen()->availableGeometry().height();

    QPlainTextEdit *view = box.textView();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    QTextCursor end(view->document()->begin());
    end.movePosition(QTextCursor::EndOfBlock);
    // The scroll comes before the measurement because cursorRect moves with it: at the far right,
    // the end of the first line must have come into the viewport.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect(end))) << "the long line's end stays out of reach";
}

TEST_F(AboutAndDrop, APaneWithoutContextIsReportedNotCrashedOn)
{
    zpvGLWidget orphan(window.get());
    const SurfaceFacts facts = orphan.facts();
    EXPECT_FALSE(facts.hasContext);
    EXPECT_FALSE(facts.hasRenderer);
    orphan.render();  // must not draw through what it never got
    // The orphan's facts stand in the left pane's position, next to those of a working right pane,
    // so the warning has to name the left one.
    const std::string text = framebufferReport("Veltra Corvane", facts, right->facts(), false);
    EXPECT_NE(text.find("Warning: the left pane has no GL context and shows nothing."), std::string::npos);
}

TEST_F(AboutAndDrop, DroppingAnImageFileOpensIt)
{
    const QString path = writeBluePng("blue.png");
    ASSERT_TRUE(dragEnterAccepted({QUrl::fromLocalFile(path)}));
    // The second file does not exist: the first must open all the same.
    drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.filePath("not-there.png"))});
    ASSERT_TRUE(window->viewer()->hasImage());
    for (zpvGLWidget *pane : {left, right}) {
        const Rgba16 c = centreOf(pane);
        EXPECT_EQ(c.b, 65535);
        EXPECT_EQ(c.r, 0);
    }
    // Half the picture's width of 16, which shows that the view took the new picture's size and
    // not just its colour.
    EXPECT_FLOAT_EQ(window->viewer()->quadRight(), 8.0f);
}

TEST_F(AboutAndDrop, DroppingSomethingElseChangesNothing)
{
    // The renderer uploads into whatever context is current, so one is needed before the test
    // image is loaded.
    ASSERT_TRUE(right->makeCurrent());
    window->viewer()->loadTestImage();
    // Moves zoom and pan away from where loading left them, so that a reset by the failed drop
    // would show.
    window->viewer()->zoomBy(0.5f);
    window->viewer()->panBy(12, -7);
    const GLuint texture = window->viewer()->texture();
    const float zoom = window->viewer()->zoom();
    const float panX = window->viewer()->panX();

    // The name promises a picture and the content is plain text, so the drop is let in and fails
    // only when decoded.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words, not an image\n");
    // Flushes the text to disk before the window reads the file.
    text.close();
    const std::size_t boxesBefore = watcher->seen().size();
    drop({QUrl::fromLocalFile(text.fileName())});
    // A file that does not open says why; a drop refused at the door says nothing.
    ASSERT_EQ(watcher->seen().size(), boxesBefore + 1);
    EXPECT_EQ(watcher->seen().back().icon, QMessageBox::Warning);
    EXPECT_TRUE(watcher->seen().back().text.endsWith("It is not an image this program can decode."));
    drop({QUrl("https://example.invalid/picture.png")});
    EXPECT_EQ(watcher->seen().size(), boxesBefore + 1);
    EXPECT_EQ(window->viewer()->texture(), texture);
    // Exact comparison is right here: an untouched float keeps its very bits.
    EXPECT_EQ(window->viewer()->zoom(), zoom);
    EXPECT_EQ(window->viewer()->panX(), panX);
}

TEST_F(AboutAndDrop, NonLocalUrlsAreRefusedAtDragEnter)
{
    EXPECT_FALSE(dragEnterAccepted({QUrl("https://example.invalid/picture.png")}));
    EXPECT_FALSE(dragEnterAccepted({}));
    // The counter-check: a window that refused whatever it was offered would pass the two
    // expectations above.
    EXPECT_TRUE(dragEnterAccepted({QUrl::fromLocalFile(writeBluePng("x.png"))}));
}

} // namespace
