#pragma once

#include "ui_ScaleDlg.h"

#include <QDialog>

// The modeless colour-scale window: one slider for the scale (0.0 to 10.0 in
// steps of 0.001) and one for the threshold (0.0 to 1.0 in steps of 0.0001).
// Every slider movement emits the current pair; the dialog wires that signal to
// its parent's slot updateScale(float,float) itself, so the parent must have
// one.
class zpvViewerScaleDlg : public QDialog
{
    Q_OBJECT

public:
    explicit zpvViewerScaleDlg(QWidget *parent);
    ~zpvViewerScaleDlg() override;

signals:
    void scaleChanged(float fScale, float fThreshold);

public slots:
    void scaleValChanged(int nScale);
    void thresholdValChanged(int nVal);
    void hideDlg();

private:
    Ui::ScaleDlg ui;
    float fCurScale;
    float fCurThreshold;
    int nScaleMin;
    int nScaleMax;
    float fScaleDiv;
};
