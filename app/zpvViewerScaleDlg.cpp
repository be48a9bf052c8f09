#include "zpvViewerScaleDlg.h"

#include "ValueFormat.h"

zpvViewerScaleDlg::zpvViewerScaleDlg(QWidget *parent)
    : QDialog(parent),
      fCurScale(1.0f),
      fCurThreshold(0.0f),
      nScaleMin(0),
      nScaleMax(10000),
      fScaleDiv(1000.0f)
{
    ui.setupUi(this);

    // The form's ranges and label texts are placeholders. The positions are set
    // before anything is connected: the parent builds its renderer only after
    // this dialog, so construction must not reach updateScale.
    ui.ScaleSlider->setMinimum(nScaleMin);
    ui.ScaleSlider->setMaximum(nScaleMax);
    ui.ScaleSlider->setValue(static_cast<int>(fScaleDiv));
    ui.ScaleValue->setText(QStringLiteral("1.0"));

    ui.ThresholdSlider->setMinimum(0);
    ui.ThresholdSlider->setMaximum(10000);
    ui.ThresholdSlider->setValue(0);
    ui.ThresholdValue->setText(formatScaleValue(fCurThreshold));

    // pressed(), not clicked(): the window goes away as soon as the button goes down.
    connect(ui.CloseScaleDlgBtn, SIGNAL(pressed()), this, SLOT(hideDlg()));
    connect(ui.ScaleSlider, SIGNAL(valueChanged(int)), this, SLOT(scaleValChanged(int)));
    connect(ui.ThresholdSlider, SIGNAL(valueChanged(int)), this, SLOT(thresholdValChanged(int)));
    connect(this, SIGNAL(scaleChanged(float,float)), parent, SLOT(updateScale(float,float)));
}

zpvViewerScaleDlg::~zpvViewerScaleDlg() = default;

// Each slot emits before it updates its label, so the parent has redrawn with
// the new value by the time the number changes on screen.
void zpvViewerScaleDlg::scaleValChanged(int nScale)
{
    fCurScale = static_cast<float>(nScale) / fScaleDiv;
    emit scaleChanged(fCurScale, fCurThreshold);
    ui.ScaleValue->setText(formatScaleValue(fCurScale));
}

void zpvViewerScaleDlg::thresholdValChanged(int nVal)
{
    fCurThreshold = static_cast<float>(nVal / 10000.0);
    emit scaleChanged(fCurScale, fCurThreshold);
    ui.ThresholdValue->setText(formatScaleValue(fCurThreshold));
}

void zpvViewerScaleDlg::hideDlg()
{
    setVisible(false);
}
