/*
 * Gives each dialog test a fresh parent and dialog, and records every updateScale call along with
 * the label texts at that moment.
 */
#include "DialogRig.h"

#include <QTest>

void RecordingParent::updateScale(float fScale, float fThreshold)
{
    // Looks the labels up during the call; with no watched dialog or no such label the text is
    // empty.
    const auto text = [this](const char *name) {
        const QLabel *label = watchedDialog ? watchedDialog->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QString();
    };
    calls.push_back({fScale, fThreshold, text("ScaleValue"), text("ThresholdValue")});
}

void DialogTest::SetUp()
{
    parent = std::make_unique<RecordingParent>();
    dlg = new zpvViewerScaleDlg(parent.get());
    // Set once the dialog exists, so a call made during its construction would still be recorded,
    // with empty texts.
    parent->watchedDialog = dlg;

    scaleSlider = dlg->findChild<QSlider *>("ScaleSlider");
    thresholdSlider = dlg->findChild<QSlider *>("ThresholdSlider");
    scaleValue = dlg->findChild<QLabel *>("ScaleValue");
    thresholdValue = dlg->findChild<QLabel *>("ThresholdValue");
    closeButton = dlg->findChild<QPushButton *>("CloseScaleDlgBtn");
    ASSERT_NE(scaleSlider, nullptr);
    ASSERT_NE(thresholdSlider, nullptr);
    ASSERT_NE(scaleValue, nullptr);
    ASSERT_NE(thresholdValue, nullptr);
    ASSERT_NE(closeButton, nullptr);
}

void DialogTest::TearDown()
{
    // Destroyed before the check, so that warnings raised on the way down count too.
    parent.reset();
    EXPECT_TRUE(messages.problems().isEmpty())
        << messages.problems().join(QLatin1Char('\n')).toStdString();
}

void DialogTest::showAndActivate()
{
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
}
