#pragma once

#include "TestPattern.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

// "Pattern...": a ramp of the user's own, from a start code to an end code
// of a chosen depth in a number of steps, across or down, in some or all of
// the colour channels, at a chosen size. OK stays off, with the reason
// shown, while the values make no pattern.
class PatternDialog : public QDialog {
public:
    explicit PatternDialog(QWidget *parent);

    RampSpec ramp() const;
    void setRamp(const RampSpec &ramp);

private:
    void showProblem();

    QSpinBox *pStart = nullptr;
    QSpinBox *pEnd = nullptr;
    QSpinBox *pSteps = nullptr;
    QSpinBox *pBits = nullptr;
    QComboBox *pOrientation = nullptr;
    QCheckBox *pRed = nullptr;
    QCheckBox *pGreen = nullptr;
    QCheckBox *pBlue = nullptr;
    QSpinBox *pWidth = nullptr;
    QSpinBox *pHeight = nullptr;
    QLabel *pProblem = nullptr;
    QDialogButtonBox *pButtons = nullptr;
};
