// Damaged image files dropped onto the real main window: a file the decoder
// refuses, crashes on or gives up on leaves the renderer's texture, zoom and
// pan and both panes' pictures exactly as they were, and so does a decoded
// picture larger than a texture can be; any other decoded picture is shown at
// fit zoom with no pan.
#include "FuzzCorpus.h"
#include "MainWindowFixture.h"
#include "PaneProbe.h"

#include "ImageLoader.h"
#include "IsolatedDecode.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

struct ViewState {
    bool hasImage;
    GLuint texture;
    float zoom;
    float panX;
    float panY;
    float quadRight;
    float quadTop;

    static ViewState of(const zpvViewer &viewer)
    {
        return {viewer.hasImage(), viewer.texture(), viewer.zoom(), viewer.panX(),
                viewer.panY(),     viewer.quadRight(), viewer.quadTop()};
    }
    bool operator==(const ViewState &other) const
    {
        return hasImage == other.hasImage && texture == other.texture && zoom == other.zoom
            && panX == other.panX && panY == other.panY && quadRight == other.quadRight
            && quadTop == other.quadTop;
    }
};

void PrintTo(const ViewState &state, std::ostream *out)
{
    *out << "texture " << state.texture << " zoom " << state.zoom << " pan " << state.panX << "," << state.panY
         << " quad " << state.quadRight << "x" << state.quadTop;
}

bool samePixels(const std::vector<Rgba16> &a, const std::vector<Rgba16> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Rgba16 &p, const Rgba16 &q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    });
}

struct Expected {
    const CorpusFile *file;
    DecodeOutcome outcome;
    int width;
    int height;
};

constexpr int kEveryNth = 20;

class FuzzDrop : public MainWindowFixture {
protected:
    // As a drag from a file manager arrives: the toolkit hands a drop only to
    // the widget that accepted the drag's entry.
    void drop(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        ASSERT_TRUE(event.isAccepted());
        // The decode goes on in the background.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 90000));
    }

    // Off the fit and off centre, so that a refused file that reset the
    // view would show.
    void moveView()
    {
        viewer()->zoomBy(0.37f);
        viewer()->panBy(11, -6);
    }

    GLint maxTextureSize()
    {
        GLint size = 0;
        if (left->makeCurrent())
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        return size;
    }

    std::vector<Rgba16> picture(zpvGLWidget *pane)
    {
        int width = 0;
        int height = 0;
        return readPane(pane, viewer(), width, height);
    }

    QTemporaryDir dir;
};

TEST_F(FuzzDrop, RefusedFilesChangeNothingAndDecodedOnesAreShownAtFit)
{
    setFuzzDecodeLimits();
    initImageLibrary();
    ASSERT_TRUE(dir.isValid());
    const std::vector<CorpusFile> corpus = writeCorpus(dir.path());
    ASSERT_GE(corpus.size(), std::size_t(kDamagedFiles)) << "make_corpus failed";

    // The decoder's verdict on every file, asked directly, decides what each
    // drop must do and which files are dropped: every one it decodes, the
    // first of every other outcome (a crash and a time-out among them, if the
    // corpus has any) and every twentieth of the rest.
    std::vector<Expected> sample;
    std::set<DecodeOutcome> seen;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        DecodedImage image;
        const DecodeOutcome outcome = loadImageFileIsolated(decoderPath(), corpus[i].path, image);
        expectNoCrashOfOurs(corpus[i], outcome);
        if (outcome == DecodeOutcome::Loaded || seen.insert(outcome).second || i % kEveryNth == 0)
            sample.push_back({&corpus[i], outcome, image.upload().width, image.upload().height});
    }

    // A picture of the test's own to start from.
    QImage start(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < start.height(); ++y) {
        for (int x = 0; x < start.width(); ++x)
            start.setPixelColor(x, y, QColor(x * 6, 255 - y * 10, (x * y) % 256));
    }
    const QString startPath = dir.filePath("start.png");
    ASSERT_TRUE(start.save(startPath));
    drop(startPath);
    ASSERT_TRUE(viewer()->hasImage());
    ASSERT_FLOAT_EQ(viewer()->quadRight(), 20.0f);
    moveView();

    const GLint maxSize = maxTextureSize();
    ASSERT_GT(maxSize, 0);
    OutcomeTally tally;
    int tooLarge = 0;
    int changedTheirMind = 0;
    for (const Expected &expected : sample) {
        const std::string name = expected.file->name.toStdString();
        tally.add(expected.file->format, expected.outcome);
        const bool fits = expected.width <= maxSize && expected.height <= maxSize;
        const bool shouldShow = expected.outcome == DecodeOutcome::Loaded && fits;
        if (expected.outcome == DecodeOutcome::Loaded && !fits)
            ++tooLarge;

        const ViewState before = ViewState::of(*viewer());
        const std::vector<Rgba16> leftBefore = picture(left);
        const std::vector<Rgba16> rightBefore = picture(right);
        const std::string infoBefore = window->imageInformation();
        const unsigned imagesBefore = viewer()->imagesTaken();
        const std::size_t boxesBefore = watcher->seen().size();
        ASSERT_FALSE(leftBefore.empty());
        drop(expected.file->path);
        // A picture of the last one's size keeps the texture object.
        const bool shown = viewer()->imagesTaken() != imagesBefore;

        // A file that is not shown is explained once; a shown one silently.
        ASSERT_EQ(watcher->seen().size() - boxesBefore, shown ? 0u : 1u) << name;
        if (!shown) {
            const ModalBoxWatcher::Seen &box = watcher->seen().back();
            EXPECT_EQ(box.icon, QMessageBox::Warning) << name;
            EXPECT_TRUE(box.text.startsWith("Could not open \u201c" + expected.file->path + "\u201d.\n\n")) << name;
        }
        if (shown) {
            EXPECT_FLOAT_EQ(viewer()->quadRight(), expected.width / 2.0f) << name;
            EXPECT_FLOAT_EQ(viewer()->quadTop(), expected.height / 2.0f) << name;
            EXPECT_TRUE(viewer()->hasImage()) << name;
            EXPECT_FLOAT_EQ(viewer()->zoom(), viewer()->fitZoom()) << name;
            EXPECT_EQ(viewer()->panX(), 0.0f) << name;
            EXPECT_EQ(viewer()->panY(), 0.0f) << name;
            moveView();
        } else {
            EXPECT_EQ(ViewState::of(*viewer()), before) << name << " (" << outcomeName(expected.outcome) << ")";
            EXPECT_EQ(window->imageInformation(), infoBefore) << name;
            EXPECT_TRUE(samePixels(picture(left), leftBefore)) << name << ": the left pane changed";
            EXPECT_TRUE(samePixels(picture(right), rightBefore)) << name << ": the right pane changed";
        }
        // DevIL reads uninitialised memory on a few damaged files, so the
        // same file can decode on one try and not on the next.
        if (shown != shouldShow) {
            ++changedTheirMind;
            std::printf("fuzz drop: %s decoded differently when dropped\n", name.c_str());
        }
    }
    EXPECT_LE(changedTheirMind, static_cast<int>(sample.size()) / 50);
    std::printf("%s", tally.summary("fuzz drop, files dropped onto the main window").c_str());
    std::printf("fuzz drop: %d decoded pictures larger than the texture limit of %d kept the view as it was\n",
                tooLarge, maxSize);
    std::printf("fuzz drop: %d files decoded differently when dropped than when asked first\n", changedTheirMind);
    EXPECT_GT(tally.count(DecodeOutcome::Loaded), 0);
    EXPECT_GT(tally.total() - tally.count(DecodeOutcome::Loaded), 0);
}

} // namespace
