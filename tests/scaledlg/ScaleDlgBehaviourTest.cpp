// What the user does with the dialog: slider movements, keys, the mouse, and
// what reaches the parent's updateScale.
#include "DialogRig.h"
#include "ProcessLocale.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <ostream>

namespace {

// The scale is divided in float, the threshold in double and then narrowed. The tests compare with
// EXPECT_EQ, without tolerance, so a change in either kind of division could fail them in the last
// bit. Position 2500 is 2.5 as a scale and 0.25 as a threshold.
float scaleAt(int position) { return static_cast<float>(position / 1000.0f); }
float thresholdAt(int position) { return static_cast<float>(position / 10000.0); }

// A position no table row uses, so that moving to a row's position is always
// a change that the slider reports.
constexpr int kPrimePosition = 5000;

} // namespace

// The scale label starts as "1.0", with one decimal, whereas the labels checked after a move have
// two.
TEST_F(DialogTest, ConstructionSetsInitialStateWithoutReachingTheParent)
{
    EXPECT_EQ(scaleSlider->value(), 1000);
    EXPECT_EQ(scaleValue->text(), "1.0");
    EXPECT_EQ(thresholdSlider->value(), 0);
    EXPECT_EQ(thresholdValue->text(), "0.00");
    EXPECT_TRUE(parent->calls.empty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
}

struct SliderRow
{
    int position;
    const char *label;
};

// GoogleTest prints a failing row through this operator. It has to be in the namespace of
// SliderRow to be found.
std::ostream &operator<<(std::ostream &out, const SliderRow &row)
{
    return out << "position " << row.position << " -> \"" << row.label << '"';
}

class ScaleSliderMoves : public DialogTest, public ::testing::WithParamInterface<SliderRow>
{
};

TEST_P(ScaleSliderMoves, EmitsTheQuotientWithTheCurrentThresholdThenSetsTheLabel)
{
    const SliderRow row = GetParam();
    // The other slider gets a value of its own, 0.3333, so that a swapped or stale argument would
    // show in the emitted pair.
    thresholdSlider->setValue(3333);
    scaleSlider->setValue(kPrimePosition);
    // The two moves above have already reached the parent; clearing here leaves just the move
    // under test to be counted.
    parent->calls.clear();
    QSignalSpy spy(dlg, SIGNAL(scaleChanged(float,float)));
    // SIGNAL() is text matched at run time, so a misspelt signature would compile and leave a spy
    // that counts nothing.
    ASSERT_TRUE(spy.isValid());

    scaleSlider->setValue(row.position);

    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<float>(), scaleAt(row.position));
    EXPECT_EQ(spy.at(0).at(1).value<float>(), thresholdAt(3333));

    ASSERT_EQ(parent->calls.size(), 1u);
    const RecordingParent::Call &call = parent->calls.front();
    EXPECT_EQ(call.fScale, scaleAt(row.position));
    EXPECT_EQ(call.fThreshold, thresholdAt(3333));
    // The parent runs before the label moves on.
    EXPECT_EQ(call.scaleText, "5.00");

    EXPECT_EQ(scaleValue->text(), row.label);
    EXPECT_EQ(thresholdValue->text(), "0.33");
    EXPECT_EQ(thresholdSlider->value(), 3333);
}

// The labels round to two decimals: 9999 is 9.999 and shows as "10.00". Position 1005 shows "1.00"
// because the float nearest to 1.005 lies slightly below it.
INSTANTIATE_TEST_SUITE_P(Positions, ScaleSliderMoves,
                         ::testing::Values(SliderRow{0, "0.00"}, SliderRow{1, "0.00"},
                                           SliderRow{125, "0.12"}, // exactly 0.125: ties to even
                                           SliderRow{375, "0.38"}, // exactly 0.375: ties to even
                                           SliderRow{1005, "1.00"}, SliderRow{2500, "2.50"},
                                           SliderRow{9999, "10.00"}, SliderRow{10000, "10.00"}));

class ThresholdSliderMoves : public DialogTest, public ::testing::WithParamInterface<SliderRow>
{
};

TEST_P(ThresholdSliderMoves, EmitsTheQuotientWithTheCurrentScaleThenSetsTheLabel)
{
    const SliderRow row = GetParam();
    // 7777 is a scale of 7.777, which the label checked at the end shows as "7.78".
    scaleSlider->setValue(7777);
    thresholdSlider->setValue(kPrimePosition);
    parent->calls.clear();
    QSignalSpy spy(dlg, SIGNAL(scaleChanged(float,float)));
    ASSERT_TRUE(spy.isValid());

    thresholdSlider->setValue(row.position);

    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<float>(), scaleAt(7777));
    EXPECT_EQ(spy.at(0).at(1).value<float>(), thresholdAt(row.position));

    ASSERT_EQ(parent->calls.size(), 1u);
    const RecordingParent::Call &call = parent->calls.front();
    EXPECT_EQ(call.fScale, scaleAt(7777));
    EXPECT_EQ(call.fThreshold, thresholdAt(row.position));
    // The priming position 5000 is a threshold of 0.5, and its text is still there when the parent
    // is called.
    EXPECT_EQ(call.thresholdText, "0.50");

    EXPECT_EQ(thresholdValue->text(), row.label);
    EXPECT_EQ(scaleValue->text(), "7.78");
    EXPECT_EQ(scaleSlider->value(), 7777);
}

// The divisor is ten times that of the scale, so the tie at 0.125 sits at 1250 here instead of
// 125.
INSTANTIATE_TEST_SUITE_P(Positions, ThresholdSliderMoves,
                         ::testing::Values(SliderRow{0, "0.00"}, SliderRow{1, "0.00"},
                                           SliderRow{1005, "0.10"},
                                           SliderRow{1250, "0.12"}, // exactly 0.125: ties to even
                                           SliderRow{2500, "0.25"},
                                           SliderRow{3750, "0.38"}, // exactly 0.375: ties to even
                                           SliderRow{9999, "1.00"}, SliderRow{10000, "1.00"}));

// Nothing is cleared or primed here: the first call must carry the scale of the untouched slider,
// 1000 / 1000. Both quotients of 2500 are exact in binary, so plain literals can be compared.
TEST_F(DialogTest, FirstMoveOfOneSliderCarriesTheOtherSlidersInitialValue)
{
    thresholdSlider->setValue(2500);
    scaleSlider->setValue(2500);

    ASSERT_EQ(parent->calls.size(), 2u);
    EXPECT_EQ(parent->calls[0].fScale, 1.0f);
    EXPECT_EQ(parent->calls[0].fThreshold, 0.25f);
    EXPECT_EQ(parent->calls[1].fScale, 2.5f);
    EXPECT_EQ(parent->calls[1].fThreshold, 0.25f);
}

// One key and the position the slider must have after it, counted from where the previous step
// left it.
struct KeyStep
{
    Qt::Key key;
    int expectedPosition;
};

// Runs the keys in order on a focused slider and checks the position and the
// pair that reached the parent after each; a key that cannot move the slider
// any further must not reach the parent.
void pressKeysAndCheck(QSlider *slider, RecordingParent &parent, float (*valueAt)(int),
                       bool scaleSide, const std::vector<KeyStep> &steps)
{
    slider->setFocus();
    // A widget has focus only in the active window, so callers run showAndActivate first. A failed
    // ASSERT leaves this helper alone; the calling test goes on to its next line.
    ASSERT_TRUE(slider->hasFocus());
    for (const KeyStep &step : steps) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << step.key);
        const int before = slider->value();
        const std::size_t callsBefore = parent.calls.size();
        QTest::keyClick(slider, step.key);
        EXPECT_EQ(slider->value(), step.expectedPosition);
        if (step.expectedPosition == before) {
            EXPECT_EQ(parent.calls.size(), callsBefore);
            continue;
        }
        // One key press must make one call, even when it jumps far, as End does from 990 to 10000.
        ASSERT_EQ(parent.calls.size(), callsBefore + 1);
        const RecordingParent::Call &call = parent.calls.back();
        EXPECT_EQ(scaleSide ? call.fScale : call.fThreshold, valueAt(step.expectedPosition));
    }
}

TEST_F(DialogTest, ArrowKeysMoveOneStepAndPageKeysTenOnTheScaleSlider)
{
    showAndActivate();
    // Starts from the initial 1000 and passes below it to 990. The last two keys press against the
    // maximum, where nothing more may be reported.
    pressKeysAndCheck(scaleSlider, *parent, scaleAt, true,
                      {{Qt::Key_Right, 1001}, {Qt::Key_Up, 1002}, {Qt::Key_Left, 1001},
                       {Qt::Key_Down, 1000}, {Qt::Key_PageUp, 1010}, {Qt::Key_PageDown, 1000},
                       {Qt::Key_PageDown, 990}, {Qt::Key_End, 10000}, {Qt::Key_Right, 10000},
                       {Qt::Key_PageUp, 10000}});
    EXPECT_EQ(scaleValue->text(), "10.00");
}

TEST_F(DialogTest, ArrowKeysMoveOneStepAndPageKeysTenOnTheThresholdSlider)
{
    showAndActivate();
    // Starts at the minimum, so the first two keys must change nothing. PageUp then goes from 2 to
    // 12.
    pressKeysAndCheck(thresholdSlider, *parent, thresholdAt, false,
                      {{Qt::Key_Left, 0}, {Qt::Key_PageDown, 0}, {Qt::Key_Right, 1},
                       {Qt::Key_Up, 2}, {Qt::Key_PageUp, 12}, {Qt::Key_Down, 11},
                       {Qt::Key_PageDown, 1}, {Qt::Key_Left, 0}});
    EXPECT_EQ(thresholdValue->text(), "0.00");
    for (const RecordingParent::Call &call : parent->calls)
        EXPECT_EQ(call.fScale, 1.0f);
}

// Where the slider's handle is drawn, as the style computes it.
QPoint handleCentre(const QSlider *slider)
{
    // Filled by hand because QSlider's own initStyleOption is protected. The range and the slider
    // position decide where the style puts the handle.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

TEST_F(DialogTest, DraggingTheHandleReportsValuesBeforeTheButtonIsReleased)
{
    showAndActivate();
    // The press has to land on the handle; on the groove it would not begin a drag.
    const QPoint start = handleCentre(scaleSlider);
    QTest::mousePress(scaleSlider, Qt::LeftButton, {}, start);
    // The first move stops midway for a value strictly between 1 and 10. The second runs 50 pixels
    // past the edge, where the value is held at the maximum of 10000.
    QTest::mouseMove(scaleSlider, QPoint(scaleSlider->width() / 2, start.y()));
    QTest::mouseMove(scaleSlider, QPoint(scaleSlider->width() + 50, start.y()));

    EXPECT_TRUE(scaleSlider->isSliderDown());
    ASSERT_GE(parent->calls.size(), 2u);
    EXPECT_GT(parent->calls.front().fScale, 1.0f);
    EXPECT_LT(parent->calls.front().fScale, 10.0f);
    EXPECT_EQ(parent->calls.back().fScale, 10.0f);
    EXPECT_EQ(scaleValue->text(), "10.00");

    const std::size_t callsWhileDragging = parent->calls.size();
    // Released where the last move ended, so the value stays the same and no further call is due.
    QTest::mouseRelease(scaleSlider, Qt::LeftButton, {}, QPoint(scaleSlider->width() + 50, start.y()));
    EXPECT_EQ(scaleSlider->value(), 10000);
    EXPECT_EQ(parent->calls.size(), callsWhileDragging);
}

TEST_F(DialogTest, CloseHidesOnPressAndShowingAgainKeepsPositionsAndTexts)
{
    scaleSlider->setValue(2500);
    thresholdSlider->setValue(9999);
    showAndActivate();
    // Counted after both setValue calls, so that hiding and showing must add none.
    const std::size_t callsBefore = parent->calls.size();

    // Press and release are sent apart because the dialog must already be hidden on the press,
    // before a click is complete. The release must not bring it back.
    QTest::mousePress(closeButton, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    QTest::mouseRelease(closeButton, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());

    showAndActivate();
    EXPECT_EQ(scaleSlider->value(), 2500);
    EXPECT_EQ(scaleValue->text(), "2.50");
    EXPECT_EQ(thresholdSlider->value(), 9999);
    EXPECT_EQ(thresholdValue->text(), "1.00");
    EXPECT_EQ(parent->calls.size(), callsBefore);
}

// The key goes to the dialog itself, not to a slider. Position 1234 is 1.234, hence the "1.23"
// after reopening.
TEST_F(DialogTest, EscapeHidesLikeClose)
{
    scaleSlider->setValue(1234);
    showAndActivate();
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());

    showAndActivate();
    EXPECT_EQ(scaleSlider->value(), 1234);
    EXPECT_EQ(scaleValue->text(), "1.23");
}

// Does not use the DialogTest fixture, whose SetUp would build the dialog before the locale could
// be switched.
TEST(ScaleDlgLocale, LabelsKeepTheFullStopUnderACommaDecimalLocale)
{
    QtMessageRecorder messages;
    ProcessLocale german("de_DE.UTF-8", QLocale(QLocale::German));
    // Without the locale installed the labels would be formatted under the old one and prove
    // nothing, so the test stops here.
    ASSERT_TRUE(german.isActive()) << "generate it with: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
    {
        // The inner scope ends the parent's life while the German locale is still in force and
        // before the messages are checked.
        RecordingParent parent;
        auto *dlg = new zpvViewerScaleDlg(&parent);
        auto *scaleSlider = dlg->findChild<QSlider *>("ScaleSlider");
        auto *thresholdSlider = dlg->findChild<QSlider *>("ThresholdSlider");
        ASSERT_NE(scaleSlider, nullptr);
        ASSERT_NE(thresholdSlider, nullptr);
        EXPECT_EQ(dlg->findChild<QLabel *>("ThresholdValue")->text(), "0.00");

        scaleSlider->setValue(2500);
        thresholdSlider->setValue(9999);
        // A label that followed the locale would read "2,50".
        EXPECT_EQ(dlg->findChild<QLabel *>("ScaleValue")->text(), "2.50");
        EXPECT_EQ(dlg->findChild<QLabel *>("ThresholdValue")->text(), "1.00");
    }
    EXPECT_TRUE(messages.problems().isEmpty())
        << messages.problems().join(QLatin1Char('\n')).toStdString();
}
