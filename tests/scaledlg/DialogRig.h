#pragma once

#include "QtMessageRecorder.h"
#include "zpvViewerScaleDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Stands in for the main window: the dialog connects to updateScale by its
// textual signature, so this has to be a real slot. Each call also records
// what the dialog's value labels showed at that moment.
class RecordingParent : public QWidget
{
    Q_OBJECT

public:
    struct Call
    {
        float fScale;
        float fThreshold;
        QString scaleText;
        QString thresholdText;
    };

    std::vector<Call> calls;
    QWidget *watchedDialog = nullptr;

public slots:
    void updateScale(float fScale, float fThreshold);
};

// A fresh parent with one dialog on it, the dialog's widgets looked up by
// their object names, and a check that nothing printed a Qt warning.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the dialog and waits until it is exposed and active, so that key
    // and mouse events reach it as they would on screen.
    void showAndActivate();

    QtMessageRecorder messages;
    std::unique_ptr<RecordingParent> parent;
    zpvViewerScaleDlg *dlg = nullptr;
    QSlider *scaleSlider = nullptr;
    QSlider *thresholdSlider = nullptr;
    QLabel *scaleValue = nullptr;
    QLabel *thresholdValue = nullptr;
    QPushButton *closeButton = nullptr;
};
