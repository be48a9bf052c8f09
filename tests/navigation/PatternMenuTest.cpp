// View > Test Patterns chosen with the X pointer, as a user chooses it; the
// pattern's picture itself is the pattern tests' business.
#include "XInputRig.h"

#include "FirstModal.h"
#include "PatternDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace {

class PatternMenu : public XInputRig {
protected:
    // Waits for a new picture and gives the information box's text.
    std::string waitForNewPicture(unsigned imagesBefore)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->imagesTaken() > imagesBefore; }, 10000))
            << "no new picture";
        return window->imageInformation();
    }
};

TEST_F(PatternMenu, EveryPatternOfTheMenuIsShownFittedAndNamed)
{
    const struct {
        const char *action;
        const char *title;
        float width, height;
    } patterns[] = {
        {"actionFull_Ramp", "Full Ramp", 1024, 128},
        {"actionNarrow_Ramp", "Narrow Ramp", 512, 128},
        {"actionChannel_Ramps", "Red, Green and Blue Ramps", 1024, 192},
        {"actionEight_Against_Ten", "8 against 10 bits", 1024, 256},
    };
    for (const auto &p : patterns) {
        SCOPED_TRACE(p.title);
        EXPECT_EQ(action(p.action)->text(), p.title);
        const unsigned before = viewer()->imagesTaken();
        ASSERT_NO_FATAL_FAILURE(chooseFromSubmenu("menuView", "menuTest_Patterns", p.action));
        const std::string info = waitForNewPicture(before);
        EXPECT_EQ(info.rfind(std::string("Pattern: ") + p.title + "\n", 0), 0u) << info;
        EXPECT_EQ(viewer()->quadRight() * 2, p.width);
        EXPECT_EQ(viewer()->quadTop() * 2, p.height);
        EXPECT_EQ(viewer()->zoom(), viewer()->fitZoom());
        EXPECT_EQ(viewer()->panX(), 0.0f);
    }
    // "Test Image" keeps its place, just before the patterns, and its ways:
    // the information goes on describing the last file, not the ramp.
    const QList<QAction *> view = window->findChild<QMenu *>("menuView")->actions();
    const qsizetype testImage = view.indexOf(action("actionTest_Image"));
    ASSERT_GE(testImage, 0);
    EXPECT_EQ(view.value(testImage + 1)->menu(), window->findChild<QMenu *>("menuTest_Patterns"));
}

TEST_F(PatternMenu, PatternDialogShowsARampOfTheUsersOwnAndKeepsItsValues)
{
    const auto fill = [this](PatternDialog &dialog) {
        const std::pair<const char *, int> values[] = {{"StartCode", 10}, {"EndCode", 40}, {"Steps", 4},
                                                       {"BitDepth", 8},   {"PatternWidth", 64}, {"PatternHeight", 32}};
        for (const auto &v : values)
            dialog.findChild<QSpinBox *>(v.first)->setValue(v.second);
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        clickWithoutWaiting(ok->mapToGlobal(ok->rect().center()));
    };
    {
        const FirstModal<PatternDialog> dialog(50, fill);
        const unsigned before = viewer()->imagesTaken();
        ASSERT_NO_FATAL_FAILURE(chooseFromSubmenu("menuView", "menuTest_Patterns", "actionPattern"));
        const std::string info = waitForNewPicture(before);
        EXPECT_TRUE(dialog.seen());
        EXPECT_EQ(info, "Pattern: Ramp\nCodes: 10 to 40 of 8 bits, 4 steps\nOrientation: horizontal\nChannels: RGB\n"
                        "Size: 64 x 32");
    }
    // Open again, it offers the values last chosen; values that make no
    // pattern keep OK off and say why, and Cancel changes nothing.
    const unsigned before = viewer()->imagesTaken();
    bool sawRefusal = false;
    const FirstModal<PatternDialog> again(50, [&](PatternDialog &dialog) {
        EXPECT_EQ(dialog.ramp().endCode, 40);
        EXPECT_EQ(dialog.ramp().width, 64);
        dialog.findChild<QSpinBox *>("Steps")->setValue(100);
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        sawRefusal = !ok->isEnabled() && dialog.findChild<QLabel *>("Problem")->text().contains("steps");
        QPushButton *cancel = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        clickWithoutWaiting(cancel->mapToGlobal(cancel->rect().center()));
    });
    ASSERT_NO_FATAL_FAILURE(chooseFromSubmenu("menuView", "menuTest_Patterns", "actionPattern"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.seen() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(sawRefusal);
    EXPECT_EQ(viewer()->imagesTaken(), before);
    EXPECT_EQ(viewer()->quadRight(), 32.0f);
}

} // namespace
