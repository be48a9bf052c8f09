// "Open Image..." through the real dialog: what it offers, what a bad choice
// leaves behind and how the user is told why, names beyond Latin-1 and the
// wait cursor.
#include "RadianceHeaderOnly.h"
#include "DecoderCases.h"
#include "DecoderSaboteur.h"
#include "LoadingWindow.h"
#include "ScopedEnv.h"
#include "TestFiles.h"

#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <IL/il.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

using Answer = FileDialogDriver::Answer;

class OpenImage : public LoadingWindow {
protected:
    // A damaged copy: the first `fraction` of a complete file.
    QString truncatedCopy(const QString &complete, double fraction)
    {
        const QByteArray bytes = readFile(complete);
        EXPECT_GT(bytes.size(), 100) << qPrintable(complete);
        const QFileInfo info(complete);
        return write("cut-" + info.fileName(), bytes.left(static_cast<int>(bytes.size() * fraction)));
    }
};

// Everything a failed open must leave exactly as it was.
struct ViewerState {
    PaneImage left;
    PaneImage right;
    float zoom = 0;
    float panX = 0;
    float panY = 0;
    GLuint texture = 0;
    float quadRight = 0;
    float quadTop = 0;
    std::string information;
    unsigned imagesTaken = 0;
};

// A file that does not open, and what the warning must give as the reason
// (nothing for a cancelled dialog, which stays silent).
struct BadChoice {
    const char *what;
    Answer answer;
    std::function<QString()> make;
    QString reason;
    // A decoder limit set for this file only.
    const char *limitName = nullptr;
    const char *limitValue = nullptr;
    // A signal for the decoder as soon as it starts (0: none).
    int sabotage = 0;
};

const QString kNotDecodable = "It is not an image this program can decode.";
const QString kDoesNotExist = "The file cannot be read: it does not exist.";

// A sysctl file that only takes writes: not even root may read it.
const char *const kWriteOnlyFile = "/proc/sys/vm/compact_memory";

TEST_F(OpenImage, BadChoicesSayWhyAndLeaveThePictureZoomAndPanAsTheyWere)
{
    const Quadrants colours;
    const QImage noisy = noisyRgb(96, 64, 7);
    // Cut inside the pixel data, not the header, so that the decoders get going.
    const QString png = save(noisy, "whole.png");
    const QString bmp = save(noisy, "whole.bmp");
    const QString tga = write("whole.tga", tgaBytes(noisy, false));
    const QString psd = dir.filePath("whole.psd");
    const QString hdr = dir.filePath("whole.hdr");
    ASSERT_TRUE(saveWithDevil(psd, IL_PSD, noisy));
    ASSERT_TRUE(saveWithDevil(hdr, IL_HDR, noisy));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // Large enough that its decoder is still at work when the saboteur finds it.
    const QString large = save(noisyRgb(2000, 1500, 3), "large.png");
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(access(kWriteOnlyFile, F_OK), 0) << kWriteOnlyFile;
    const int maxSide = viewer()->maxTextureSize();
    ASSERT_GT(maxSide, 0);

    const BadChoice cases[] = {
        {"cancelled dialog", Answer::Cancel, [] { return QString(); }, QString()},
        {"missing file", Answer::ChooseUnchecked, [&] { return dir.filePath("missing.png"); }, kDoesNotExist},
        {"directory", Answer::ChooseUnchecked, [&] { return dir.filePath("folder.png"); },
         "The file cannot be read: it is a folder."},
        {"no read permission", Answer::ChooseUnchecked, [] { return QString(kWriteOnlyFile); },
         "The file cannot be read: permission denied."},
        {"text file named .png", Answer::Choose, [&] { return write("notes.png", "not an image at all\n"); },
         kNotDecodable},
        {"empty file", Answer::Choose, [&] { return write("empty.png", QByteArray()); }, kNotDecodable},
        {"truncated PNG", Answer::Choose, [&] { return truncatedCopy(png, 0.5); }, kNotDecodable},
        {"truncated BMP", Answer::Choose, [&] { return truncatedCopy(bmp, 0.5); }, kNotDecodable},
        {"truncated TGA", Answer::Choose, [&] { return truncatedCopy(tga, 0.5); }, kNotDecodable},
        {"truncated PSD", Answer::Choose, [&] { return truncatedCopy(psd, 0.5); }, kNotDecodable},
        {"truncated HDR", Answer::Choose, [&] { return truncatedCopy(hdr, 0.5); }, kNotDecodable},
        {"truncated float TIFF", Answer::Choose,
         [&] { return truncatedCopy(write("float.tif", floatTiffFile(dir.path())), 0.5); }, kNotDecodable},
        {"truncated OpenEXR", Answer::Choose,
         [&] { return truncatedCopy(write("half.exr", halfExrFile(dir.path())), 0.5); }, kNotDecodable},
        {"OpenEXR signature and nothing else", Answer::Choose,
         [&] { return write("signature.exr", QByteArray("\x76\x2f\x31\x01", 4)); }, kNotDecodable},
        {"a pipe", Answer::ChooseUnchecked, [&] { return pipe; }, "The file cannot be read: it is not a regular file."},
        {"decoder crashed", Answer::Choose, [&] { return large; }, "The file is damaged: the decoder crashed on it.",
         nullptr, nullptr, SIGSEGV},
        // Stopped, it uses no time of its own: the viewer's clock stops it.
        {"decoder ran out of time", Answer::Choose, [&] { return large; },
         "Decoding took longer than the limit of 1 second (CORVANE_DECODE_TIME_LIMIT) and was stopped.",
         "CORVANE_DECODE_TIME_LIMIT", "1", SIGSTOP},
        {"decoder ran out of memory", Answer::Choose,
         [&] { return write("huge.hdr", radianceHeaderOnly(8000, 8000)); },
         "Decoding needed more memory than the limit of 256 MiB (CORVANE_DECODE_MEMORY_LIMIT).",
         "CORVANE_DECODE_MEMORY_LIMIT", "256"},
        {"wider than the driver takes", Answer::Choose,
         [&] {
             QImage wide(maxSide + 1, 1, QImage::Format_RGB888);
             wide.fill(Qt::red);
             return save(wide, "wide.png");
         },
         QString("The picture is too large for this graphics driver: it is %1 x 1 pixels, and the driver "
                 "takes at most %2 x %2.")
             .arg(maxSide + 1)
             .arg(maxSide)},
    };

    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(quadrantImage(colours, 10), "good.png")));
    ASSERT_FLOAT_EQ(viewer()->quadRight(), 10.0f);
    ASSERT_TRUE(showsColour(underImagePixel(readBack(right), 20, 20, 2, 2), colours.topLeft));
    // Away from fit and centre, so that a reset would show.
    viewer()->zoomBy(0.75f);
    viewer()->panBy(23, -11);
    left->render();
    right->render();

    const auto capture = [this] {
        ViewerState state;
        state.left = readBack(left);
        state.right = readBack(right);
        state.zoom = viewer()->zoom();
        state.panX = viewer()->panX();
        state.panY = viewer()->panY();
        state.texture = viewer()->texture();
        state.quadRight = viewer()->quadRight();
        state.quadTop = viewer()->quadTop();
        state.information = window->imageInformation();
        state.imagesTaken = viewer()->imagesTaken();
        return state;
    };
    const ViewerState before = capture();

    for (const BadChoice &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        std::optional<ScopedEnv> limit;
        if (c.limitName)
            limit.emplace(c.limitName, c.limitValue);
        std::optional<DecoderSaboteur> saboteur;
        if (c.sabotage)
            saboteur.emplace(c.sabotage);
        const std::size_t boxesBefore = boxesSinceStart();
        ASSERT_NO_FATAL_FAILURE(openThroughDialog(c.answer, path));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (saboteur) {
            EXPECT_GT(saboteur->caught(), 0);
        }
        if (c.reason.isEmpty()) {
            EXPECT_EQ(boxesSinceStart(), boxesBefore) << "a cancelled dialog stays silent";
        } else {
            // One warning, answered by the watcher, that names the file and the reason.
            ASSERT_EQ(boxesSinceStart(), boxesBefore + 1);
            const ModalBoxWatcher::Seen &box = watcher->seen().back();
            EXPECT_EQ(box.title, "Corvane");
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(box.buttons, QMessageBox::Ok);
            EXPECT_TRUE(box.parentVisible);
            EXPECT_EQ(box.text.toStdString(),
                      QString("Could not open \u201c%1\u201d.\n\n%2").arg(path, c.reason).toStdString());
        }
        const ViewerState after = capture();
        EXPECT_TRUE(after.left == before.left);
        EXPECT_TRUE(after.right == before.right);
        EXPECT_EQ(after.zoom, before.zoom);
        EXPECT_EQ(after.panX, before.panX);
        EXPECT_EQ(after.panY, before.panY);
        EXPECT_EQ(after.texture, before.texture);
        EXPECT_EQ(after.quadRight, before.quadRight);
        EXPECT_EQ(after.quadTop, before.quadTop);
        EXPECT_EQ(after.information, before.information);
        EXPECT_EQ(after.imagesTaken, before.imagesTaken);
    }

    // Uncut, the same files open: it was the cut that made them fail.
    for (const QString &whole : {png, bmp, tga, psd, hdr}) {
        SCOPED_TRACE(qPrintable(whole));
        ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, whole));
        EXPECT_FLOAT_EQ(viewer()->quadRight(), 48.0f);
        EXPECT_FLOAT_EQ(viewer()->quadTop(), 32.0f);
        trigger("actionTest_Image");  // so that the next file has to change the quad again
    }
}

TEST_F(OpenImage, DialogStartsAtTheRootEveryTime)
{
    QDir(dir.path()).mkpath("a/b");
    const Quadrants colours;
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(quadrantImage(colours, 4), "a/b/first.png")));
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, save(quadrantImage(colours, 5), "a/second.bmp")));
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Cancel));
    ASSERT_EQ(driver->seen().size(), 3u);
    for (const auto &seen : driver->seen())
        EXPECT_EQ(seen.directory, "/");
    EXPECT_FLOAT_EQ(viewer()->quadRight(), 5.0f);  // the cancel kept the second file
}

TEST_F(OpenImage, NameBeyondLatin1Opens)
{
    const Quadrants colours;
    const QString path = save(quadrantImage(colours, 6), QString::fromUtf8("Ωμέγα 画像 \xF0\x9F\x99\x82.png"), "PNG");
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, path));
    ASSERT_TRUE(viewer()->hasImage());
    EXPECT_FLOAT_EQ(viewer()->quadRight(), 6.0f);
    const PaneImage pane = readBack(right);
    EXPECT_TRUE(showsColour(underImagePixel(pane, 12, 12, 2, 9), colours.bottomLeft));
    EXPECT_EQ(imageInformation(), "Format: RGB\nType: UBYTE");
}

// The decode of a large file takes long enough to look at the cursor while
// it runs: the viewer keeps its event loop going for timers meanwhile.
TEST_F(OpenImage, WaitCursorShowsWhileDecodingAndGoesAfterwards)
{
    const QString big = save(noisyRgb(2500, 2500, 11), "big.png");
    int ticksWaiting = 0;
    int ticksOtherCursor = 0;
    QTimer looker;
    looker.setInterval(1);
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget() && !viewer()->hasImage()) {
            const QCursor *cursor = QApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor)
                ++ticksWaiting;
            else if (cursor)
                ++ticksOtherCursor;
        }
    });
    looker.start();
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, big));
    looker.stop();
    EXPECT_GT(ticksWaiting, 0) << "no wait cursor seen during the decode";
    EXPECT_EQ(ticksOtherCursor, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FLOAT_EQ(viewer()->quadRight(), 1250.0f);

    // A failing decode puts the cursor back too.
    ASSERT_NO_FATAL_FAILURE(openThroughDialog(Answer::Choose, write("bad.png", "garbage")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
