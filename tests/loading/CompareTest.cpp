// Comparing the picture with a reference, as both panes draw it: each mode's
// codes read back from both framebuffers, the wipe's line on its texel
// column, flip by its key, the display controls over a difference, and a
// reference that cannot be opened.
#include "FirstModal.h"
#include "LoadingWindow.h"
#include "ReportDlg.h"
#include "PictureTexel.h"
#include "TestDisplay.h"
#include "Xdotool.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QAction>
#include <QClipboard>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <cmath>

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;
constexpr int kGrey = 256;  // of 1023

// A 16-bit PNG of 10-bit codes, so that each reaches the texture exactly.
QImage tenBitCodes(int width, int height, int (*red)(int x), int green, int blue)
{
    QImage image(width, height, QImage::Format_RGBA64);
    const auto sixteen = [](int code) { return static_cast<quint16>(std::lround(code * 65535.0 / 1023.0)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(sixteen(red(x)), sixteen(green), sixteen(blue), 65535));
    return image;
}

// Whether a pane of `levels` + 1 codes may write `code` for `value`: the
// nearest code, or the one llvmpipe writes, which truncates value * 2^bits.
::testing::AssertionResult writes(int code, double value, int levels)
{
    const long nearest = std::lround(value * levels);
    const long truncated = static_cast<long>(std::floor(value * (levels + 1)));
    if (code == nearest || code == truncated)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "code " << code << " for " << value << " of " << levels << ": "
                                         << nearest << " is the nearest";
}

class Compare : public LoadingWindow {
protected:
    void SetUp() override
    {
        LoadingWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(takeKeyboard(window.get()));
        // The reference is redder by one 10-bit code in its left half and by
        // eight in its right half.
        picturePath = save(tenBitCodes(kWidth, kHeight, [](int) { return kGrey; }, kGrey, kGrey), "picture.png");
        referencePath = save(
            tenBitCodes(kWidth, kHeight, [](int x) { return kGrey + (x < kWidth / 2 ? 1 : 8); }, kGrey, kGrey),
            "reference.png");
        ASSERT_NO_FATAL_FAILURE(openAndWait(picturePath));
        ASSERT_NO_FATAL_FAILURE(pressUntil("1", [&] { return viewer()->zoom() == 1.0f; }));
    }

    void openReferenceAndWait(const QString &path)
    {
        window->openReference(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOpening(); }, 20000));
    }

    // The pane's red code at the centre of texel (x, y), in the pane's own
    // depth: 1023 steps on a 10-bit pane, 255 on an 8-bit one.
    int redCode(zpvGLWidget *pane, int x, int y)
    {
        return code(pane, x, y, [](const Rgba16 &p) { return p.r; });
    }
    int greenCode(zpvGLWidget *pane, int x, int y)
    {
        return code(pane, x, y, [](const Rgba16 &p) { return p.g; });
    }

    int levels(zpvGLWidget *pane) const { return pane == left && testDisplayDepth() == 30 ? 1023 : 255; }

    QString summary() const { return window->statusBar()->findChild<QLabel *>("CompareSummary")->text(); }

    QString picturePath;
    QString referencePath;

private:
    int code(zpvGLWidget *pane, int x, int y, std::uint16_t (*channel)(const Rgba16 &))
    {
        const PaneImage shown = readBack(pane);
        const PlacedTexture placed = viewer()->placedIn(pane->deviceSize().width(), pane->viewMode());
        const PanePixel at = pixelShowingTexel(placed, {x, y});
        return static_cast<int>(std::lround(channel(shown.at(at.x, at.y)) * levels(pane) / 65535.0));
    }
};

TEST_F(Compare, EachModeDrawsItsCodesInBothPanes)
{
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(referencePath));
    EXPECT_EQ(summary(), "against reference.png: picture");
    const double offBy[] = {1.0 / 1023, 8.0 / 1023};
    const struct {
        const char *keys;
        CompareMode mode;
        const char *named;
        // The red the mode gives, where the reference is `d` redder.
        double (*red)(double d);
    } modes[] = {
        {"ctrl+2", CompareMode::Reference, "reference", [](double d) { return kGrey / 1023.0 + d; }},
        {"ctrl+5", CompareMode::Absolute, "absolute difference", [](double d) { return d; }},
        {"ctrl+6", CompareMode::Relative, "relative difference",
         [](double d) { return d / (kGrey / 1023.0 + d + 0.01); }},
        {"ctrl+1", CompareMode::Picture, "picture", [](double) { return kGrey / 1023.0; }},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.named);
        ASSERT_NO_FATAL_FAILURE(pressUntil(m.keys, [&] { return viewer()->compareMode() == m.mode; }));
        EXPECT_EQ(summary(), QStringLiteral("against reference.png: ") + m.named);
        for (zpvGLWidget *pane : {left, right})
            for (int half = 0; half < 2; ++half) {
                SCOPED_TRACE(pane == left ? "left pane" : "right pane");
                const int x = half == 0 ? 1 : kWidth - 2;
                EXPECT_TRUE(writes(redCode(pane, x, 1), m.red(offBy[half]), levels(pane))) << "texel " << x;
            }
    }
    // What only the 10-bit pane can show: one code of difference.
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+5", [&] { return viewer()->compareMode() == CompareMode::Absolute; }));
    EXPECT_EQ(redCode(right, 1, 1), 0);
    if (testDisplayDepth() == 30) {
        EXPECT_EQ(redCode(left, 1, 1), 1);
    }
    EXPECT_EQ(greenCode(left, 1, 1), 0);
    // 0.5 + (A - B) lies a code or eight below the unchanged green's 0.5.
    ASSERT_NO_FATAL_FAILURE(
        pressUntil("ctrl+4", [&] { return viewer()->compareMode() == CompareMode::Difference; }));
    if (testDisplayDepth() == 30) {
        EXPECT_EQ(redCode(left, 1, 1), greenCode(left, 1, 1) - 1);
        EXPECT_EQ(redCode(left, kWidth - 2, 1), greenCode(left, kWidth - 2, 1) - 8);
    }
}

TEST_F(Compare, FlipTogglesBetweenThePictureAndTheReferenceByItsKey)
{
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(referencePath));
    ASSERT_NO_FATAL_FAILURE(pressUntil("x", [&] { return viewer()->compareMode() == CompareMode::Reference; }));
    EXPECT_TRUE(writes(redCode(left, kWidth - 2, 1), (kGrey + 8) / 1023.0, levels(left)));
    ASSERT_NO_FATAL_FAILURE(pressUntil("x", [&] { return viewer()->compareMode() == CompareMode::Picture; }));
    EXPECT_TRUE(writes(redCode(left, kWidth - 2, 1), kGrey / 1023.0, levels(left)));
}

// The wipe's line sits on a texel column: wherever zoom and pan put the
// picture, every pixel left of that column shows the picture and every one
// right of it the reference.
TEST_F(Compare, TheWipeLineStaysOnItsTexelColumnAcrossZoomAndPan)
{
    const QString red = picture("red.png", 16, 8, Qt::red);
    const QString blue = picture("blue.png", 16, 8, Qt::blue);
    ASSERT_NO_FATAL_FAILURE(openAndWait(red));
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(blue));
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+3", [&] { return viewer()->compareMode() == CompareMode::Wipe; }));
    EXPECT_EQ(viewer()->wipeColumn(), 8) << "the line starts in the middle";
    const struct {
        const char *keys;
        bool (*done)(const zpvViewer *viewer, float zoom, float panX);
    } moves[] = {
        {"", [](const zpvViewer *, float, float) { return true; }},
        {"plus", [](const zpvViewer *v, float zoom, float) { return v->zoom() > zoom; }},
        {"Right", [](const zpvViewer *v, float, float panX) { return v->panX() != panX; }},
        {"plus", [](const zpvViewer *v, float zoom, float) { return v->zoom() > zoom; }},
        {"Left", [](const zpvViewer *v, float, float panX) { return v->panX() != panX; }},
    };
    for (const auto &move : moves) {
        SCOPED_TRACE(move.keys);
        const float zoom = viewer()->zoom();
        const float panX = viewer()->panX();
        if (*move.keys) {
            ASSERT_NO_FATAL_FAILURE(pressUntil(move.keys, [&] { return move.done(viewer(), zoom, panX); }));
        }
        for (zpvGLWidget *pane : {left, right}) {
            const PaneImage shown = readBack(pane);
            const PlacedTexture placed = viewer()->placedIn(pane->deviceSize().width(), pane->viewMode());
            int seen[2] = {};
            for (int x = 0; x < shown.width; ++x) {
                const std::optional<TexelPosition> texel = texelAtPixel(placed, {x, shown.height / 2});
                if (!texel)
                    continue;
                ++seen[texel->x < 8 ? 0 : 1];
                const Rgba16 pixel = shown.at(x, shown.height / 2);
                ASSERT_TRUE(showsColour(pixel, texel->x < 8 ? QColor(Qt::red) : QColor(Qt::blue)))
                    << "pixel " << x << " on texel " << texel->x;
            }
            EXPECT_GT(seen[0] + seen[1], 0) << "the middle row shows none of the picture";
        }
    }
}

TEST_F(Compare, ExposureOverAnAbsoluteDifferenceMultipliesIt)
{
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(referencePath));
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+5", [&] { return viewer()->compareMode() == CompareMode::Absolute; }));
    // Twelve half stops: six stops, a factor of 64.
    for (int i = 0; i < 12; ++i)
        ASSERT_NO_FATAL_FAILURE(pressKeys({"e"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->displayControls().exposureGain() == 64.0f; }, 5000));
    for (zpvGLWidget *pane : {left, right}) {
        SCOPED_TRACE(pane == left ? "left pane" : "right pane");
        EXPECT_NEAR(redCode(pane, 1, 1), 64.0 / 1023 * levels(pane), 1.0);
        EXPECT_NEAR(redCode(pane, kWidth - 2, 1), 512.0 / 1023 * levels(pane), 1.0);
    }
}

TEST_F(Compare, AReferenceThatCannotBeOpenedChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(referencePath));
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+5", [&] { return viewer()->compareMode() == CompareMode::Absolute; }));
    ASSERT_NO_FATAL_FAILURE(pressUntil("Right", [&] { return viewer()->panX() != 0.0f; }));
    const float zoom = viewer()->zoom();
    const float panX = viewer()->panX();
    const PaneImage before = readBack(left);
    const QString text = summary();
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(write("notes.png", "not an image at all\n")));
    ASSERT_EQ(boxesSinceStart(), 1u);
    EXPECT_TRUE(watcher->seen().back().text.contains("notes.png"));
    EXPECT_EQ(summary(), text);
    EXPECT_EQ(viewer()->compareMode(), CompareMode::Absolute);
    EXPECT_EQ(viewer()->referenceWidth(), kWidth);
    EXPECT_EQ(viewer()->zoom(), zoom);
    EXPECT_EQ(viewer()->panX(), panX);
    EXPECT_EQ(fact("statusFileName"), "picture.png");
    EXPECT_TRUE(readBack(left) == before);
}

TEST_F(Compare, ModesWaitForAReferenceAndSizesThatDifferAreSaid)
{
    ASSERT_NO_FATAL_FAILURE(pressKeys({"ctrl+5"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return news().contains("no reference"); }, 5000)) << news().toStdString();
    EXPECT_EQ(viewer()->compareMode(), CompareMode::Picture);
    EXPECT_FALSE(action("actionClear_Reference")->isEnabled());

    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(picture("small.png", 4, 2, Qt::green)));
    EXPECT_TRUE(action("actionClear_Reference")->isEnabled());
    EXPECT_EQ(summary(), "against small.png: picture (sizes differ: the reference is 4 x 2)");
    // Where the reference does not reach, nothing is compared.
    ASSERT_NO_FATAL_FAILURE(pressUntil("ctrl+2", [&] { return viewer()->compareMode() == CompareMode::Reference; }));
    EXPECT_NEAR(greenCode(left, 1, 1), levels(left), 0.5);
    EXPECT_EQ(greenCode(left, kWidth - 1, kHeight - 1), 0);
    EXPECT_EQ(redCode(left, kWidth - 1, kHeight - 1), 0);

    ASSERT_NO_FATAL_FAILURE(trigger("actionClear_Reference"));
    EXPECT_FALSE(viewer()->hasReference());
    EXPECT_EQ(viewer()->compareMode(), CompareMode::Picture);
    EXPECT_TRUE(summary().isEmpty());
}

// The figures of the pair over the whole picture, as the window shows them
// and its Copy button copies them: red off by -1/1024 in 16 texels and by
// -8/1024 in 16 (the halves the codes become), every other channel equal.
TEST_F(Compare, FiguresOfThePairAreShownAndCopied)
{
    ASSERT_NO_FATAL_FAILURE(openReferenceAndWait(referencePath));
    QString shown;
    // The toolkit's Wayland clipboard keeps what it was given past exit,
    // which the leak checker would take for the test's: copied on X only.
    const bool copy = !testOnWayland();
    FirstModal<ReportDlg> watch(50, [&](ReportDlg &dialog) {
        shown = dialog.report();
        if (copy)
            dialog.findChild<QPushButton *>("CopyFiguresBtn")->click();
        dialog.reject();
    });
    ASSERT_NO_FATAL_FAILURE(trigger("actionCompare_Figures"));
    ASSERT_TRUE(watch.seen());
    if (copy) {
        // On Wayland the copy reaches the clipboard through the compositor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::clipboard()->text() == shown; }, 5000))
            << QApplication::clipboard()->text().toStdString();
    }
    const QStringList lines = shown.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << shown.toStdString();
    EXPECT_EQ(lines[0], "size 8 4 reference 8 4");
    const QStringList red = lines[1].split(' ');
    ASSERT_EQ(red.size(), 14) << lines[1].toStdString();
    const double small = 1.0 / 1024;
    const double large = 8.0 / 1024;
    EXPECT_EQ(red[0], "R");
    EXPECT_NEAR(red[2].toDouble(), -(small + large) / 2, 1e-6);
    EXPECT_NEAR(red[4].toDouble(), (small + large) / 2, 1e-6);
    const double rmse = std::sqrt((small * small + large * large) / 2);
    EXPECT_NEAR(red[6].toDouble(), rmse, 1e-6);
    EXPECT_NEAR(red[8].toDouble(), 20 * std::log10(1 / rmse), 0.01);
    EXPECT_NEAR(red[10].toDouble(), large, 1e-6);
    EXPECT_EQ(red.mid(11), QStringList({"at", "4", "0"}));
    for (int channel = 2; channel <= 4; ++channel)
        EXPECT_TRUE(lines[channel].contains("mean-error 0.000000") && lines[channel].contains("psnr inf"))
            << lines[channel].toStdString();
    // Every texel at 10 bits; at 8 bits only those off by eight.
    EXPECT_EQ(lines[5], "texels-differing-10-bit 32");
    EXPECT_EQ(lines[6], "texels-differing-8-bit 16");
}

// The menus as a user takes them: the mode from View > Compare.
TEST_F(Compare, ModesAreChosenFromTheCompareMenu)
{
    if (testOnWayland())
        GTEST_SKIP() << "chooses from menus by their place on the screen";
    ASSERT_NO_FATAL_FAILURE(trigger("actionUse_As_Reference"));
    ASSERT_TRUE(viewer()->hasReference());
    EXPECT_EQ(summary(), "against picture.png: picture");
    QMenu *compare = menu("menuCompare");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenus(window->menuBar(), {menu("menuView")->menuAction(), compare->menuAction(),
                                                                action("actionCompare_Absolute")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->compareMode() == CompareMode::Absolute; }, 5000));
    EXPECT_TRUE(action("actionCompare_Absolute")->isChecked());
    // The picture against itself: no difference anywhere.
    for (zpvGLWidget *pane : {left, right})
        EXPECT_EQ(redCode(pane, 1, 1), 0);
}

} // namespace
