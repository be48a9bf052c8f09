// The display controls driven with real keys and menu clicks on the X
// server: the status bar names what is on, and the screen shows it.
#include "XInputRig.h"

#include "DisplayControls.h"
#include "FirstModal.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QStatusBar>

#include <cmath>

namespace {

class DisplayControlsByX : public XInputRig {
protected:
    void SetUp() override
    {
        XInputRig::SetUp();
        if (HasFatalFailure())
            return;
        summary = window->findChild<QLabel *>("DisplayControlsSummary");
        ASSERT_TRUE(summary);
    }

    // Presses keys as a user does and waits for the status bar to name
    // `expected`.
    void press(const QStringList &keys, const QString &expected)
    {
        // With no window manager, nothing gives the focus back to the main
        // window once a box it opened has gone.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QStringList script{"key", "--clearmodifiers"};
        script << keys;
        ASSERT_NO_FATAL_FAILURE(xdotool(script));
        EXPECT_TRUE(QTest::qWaitFor([&] { return summary->text() == expected; }, 5000))
            << keys.join(' ').toStdString() << ": the status bar says \"" << summary->text().toStdString()
            << "\", not \"" << expected.toStdString() << "\"";
    }

    QLabel *summary = nullptr;
};

TEST_F(DisplayControlsByX, AllOffAtStartUpWithAnEmptySummaryInTheStatusBar)
{
    EXPECT_TRUE(viewer()->displayControls().allOff());
    EXPECT_EQ(summary->text(), "");
    EXPECT_TRUE(window->statusBar()->isAncestorOf(summary));
}

TEST_F(DisplayControlsByX, KeysStepTheExposureAndPickTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(press({"e"}, "exposure +0.5"));
    ASSERT_NO_FATAL_FAILURE(press({"e"}, "exposure +1.0"));
    EXPECT_EQ(viewer()->displayControls().exposureStops, 1.0f);
    ASSERT_NO_FATAL_FAILURE(press({"shift+e", "shift+e", "shift+e"}, "exposure -0.5"));
    ASSERT_NO_FATAL_FAILURE(press({"0"}, ""));
    const struct {
        const char *key;
        DisplayChannel channel;
        const char *summary;
        const char *checked;
    } channels[] = {
        {"r", DisplayChannel::Red, "channel R", "actionChannel_Red"},
        {"g", DisplayChannel::Green, "channel G", "actionChannel_Green"},
        {"b", DisplayChannel::Blue, "channel B", "actionChannel_Blue"},
        {"a", DisplayChannel::Alpha, "channel A", "actionChannel_Alpha"},
        {"l", DisplayChannel::Luminance, "luminance", "actionChannel_Luminance"},
        {"c", DisplayChannel::All, "", "actionChannel_All"},
    };
    for (const auto &c : channels) {
        ASSERT_NO_FATAL_FAILURE(press({c.key}, c.summary));
        EXPECT_EQ(viewer()->displayControls().channel, c.channel) << c.key;
        EXPECT_TRUE(action(c.checked)->isChecked()) << c.key;
    }
}

// One stop up doubles what the screen shows of the ramp's darker rows, in
// both panes, within one level of each.
TEST_F(DisplayControlsByX, ExposureOneStopUpDoublesWhatTheScreenShows)
{
    QTest::qWait(100);
    std::vector<std::uint16_t> before[2] = {screenColumn(left), screenColumn(right)};
    ASSERT_NO_FATAL_FAILURE(press({"e", "e"}, "exposure +1.0"));
    QTest::qWait(100);
    zpvGLWidget *panes[2] = {left, right};
    for (int p = 0; p < 2; ++p) {
        const std::vector<std::uint16_t> after = screenColumn(panes[p]);
        ASSERT_EQ(after.size(), before[p].size());
        const LitSpan rows = litRun(before[p]);
        ASSERT_GT(rows.length(), 20);
        const int level = levelOf(panes[p]);
        // Rows below 0.4 of white, so that twice their value stays on screen.
        int checked = 0;
        for (int row = rows.first + 2; row < rows.last; ++row) {
            if (before[p][std::size_t(row)] > 0.4 * 65535)
                continue;
            EXPECT_NEAR(after[std::size_t(row)], 2.0 * before[p][std::size_t(row)], 1.5 * level)
                << (p == 0 ? "left" : "right") << " pane, row " << row;
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }
}

TEST_F(DisplayControlsByX, MenusTypeTheExposureAndChooseTheTransfer)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromSubmenu("menuView", "menuTransfer", "actionTransfer_sRGB"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return summary->text() == "sRGB"; }, 5000)) << summary->text().toStdString();
    EXPECT_TRUE(action("actionTransfer_sRGB")->isChecked());
    EXPECT_FALSE(action("actionTransfer_None")->isChecked());

    // The box runs its own loop: everything typed into it is sent from there.
    const FirstModal<QInputDialog> typing(50, [this](QInputDialog &) {
        xdotoolWithoutWaiting({"key", "--clearmodifiers", "ctrl+a", "type", "--delay", "20", "1.25"});
        xdotoolWithoutWaiting({"sleep", "0.5", "key", "Return"});
    });
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("menuView", "actionExposure"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing.seen() && !QApplication::activeModalWidget(); }, 10000))
        << "no box to type the exposure into, or it did not close";
    EXPECT_TRUE(QTest::qWaitFor([&] { return summary->text() == "exposure +1.25, sRGB"; }, 5000))
        << summary->text().toStdString();
    EXPECT_EQ(viewer()->displayControls().exposureStops, 1.25f);

    ASSERT_NO_FATAL_FAILURE(chooseFromSubmenu("menuView", "menuTransfer", "actionTransfer_None"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return summary->text() == "exposure +1.25"; }, 5000))
        << summary->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(press({"0"}, ""));
    EXPECT_TRUE(viewer()->displayControls().allOff());
}

} // namespace
