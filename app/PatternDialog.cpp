/*
 * Lets the user edit a ramp and judges it after each change. The widgets themselves hold the
 * state: one method fills them from a ramp, another reads them back into one, and the check runs
 * on what was read back. Its answer is a problem text, and an empty one is what enables OK.
 */
#include "PatternDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set here, before any value, because a spin box forces each value it is given into
// its range.
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

QCheckBox *channelBox(QWidget *parent, const char *name, const char *text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

PatternDialog::PatternDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Pattern");
    // The highest code of the deepest pattern: 10 bits would give 1024 - 1 = 1023. The code boxes
    // keep this range whatever depth is chosen, so the check has to judge the combination.
    const int topCode = (1 << kMaxPatternBits) - 1;
    pStart = spinBox(this, "StartCode", 0, topCode);
    pEnd = spinBox(this, "EndCode", 0, topCode);
    // Codes run from 0, so there is one more of them than the highest code.
    pSteps = spinBox(this, "Steps", 1, topCode + 1);
    pBits = spinBox(this, "BitDepth", kMinPatternBits, kMaxPatternBits);
    pOrientation = new QComboBox(this);
    pOrientation->setObjectName("Orientation");
    // The order matters: ramp() and setRamp() take index 1 as vertical.
    pOrientation->addItems({"Horizontal", "Vertical"});
    pRed = channelBox(this, "ChannelRed", "R");
    pGreen = channelBox(this, "ChannelGreen", "G");
    pBlue = channelBox(this, "ChannelBlue", "B");
    pWidth = spinBox(this, "PatternWidth", 1, kMaxPatternSide);
    pHeight = spinBox(this, "PatternHeight", 1, kMaxPatternSide);
    pProblem = new QLabel(this);
    pProblem->setObjectName("Problem");
    pProblem->setWordWrap(true);
    pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *channels = new QHBoxLayout;
    for (QCheckBox *box : {pRed, pGreen, pBlue})
        channels->addWidget(box);
    auto *size = new QHBoxLayout;
    size->addWidget(pWidth);
    size->addWidget(new QLabel("x", this));
    size->addWidget(pHeight);
    auto *form = new QFormLayout;
    form->addRow("Start code:", pStart);
    form->addRow("End code:", pEnd);
    form->addRow("Steps:", pSteps);
    form->addRow("Bit depth:", pBits);
    form->addRow("Orientation:", pOrientation);
    form->addRow("Channels:", channels);
    form->addRow("Size:", size);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pProblem);
    layout->addWidget(pButtons);

    // Filled before the signals are connected, so the defaults are checked once, by setRamp()
    // itself, rather than after each field.
    setRamp(RampSpec());
    // The overload is named because valueChanged also exists with a string argument in Qt 5.
    for (QSpinBox *box : {pStart, pEnd, pSteps, pBits, pWidth, pHeight})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &PatternDialog::showProblem);
    for (QCheckBox *box : {pRed, pGreen, pBlue})
        connect(box, &QCheckBox::toggled, this, &PatternDialog::showProblem);
    connect(pOrientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PatternDialog::showProblem);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

RampSpec PatternDialog::ramp() const
{
    RampSpec ramp;
    ramp.startCode = pStart->value();
    ramp.endCode = pEnd->value();
    ramp.steps = pSteps->value();
    ramp.bits = pBits->value();
    // Any index but 1, including -1 for no selection, reads as horizontal.
    ramp.orientation = pOrientation->currentIndex() == 1 ? RampOrientation::Vertical : RampOrientation::Horizontal;
    // One bit for each ticked box; with none ticked the mask is 0, which is passed on as it is.
    ramp.channels = (pRed->isChecked() ? kRampRed : 0u) | (pGreen->isChecked() ? kRampGreen : 0u)
                  | (pBlue->isChecked() ? kRampBlue : 0u);
    ramp.width = pWidth->value();
    ramp.height = pHeight->value();
    return ramp;
}

// Values outside a box's range are clamped, so ramp() may afterwards return something other than
// what was set. Once the signals are connected, each field that changes also runs the check on a
// mix of old and new values.
void PatternDialog::setRamp(const RampSpec &ramp)
{
    pStart->setValue(ramp.startCode);
    pEnd->setValue(ramp.endCode);
    pSteps->setValue(ramp.steps);
    pBits->setValue(ramp.bits);
    pOrientation->setCurrentIndex(ramp.orientation == RampOrientation::Vertical ? 1 : 0);
    pRed->setChecked(ramp.channels & kRampRed);
    pGreen->setChecked(ramp.channels & kRampGreen);
    pBlue->setChecked(ramp.channels & kRampBlue);
    pWidth->setValue(ramp.width);
    pHeight->setValue(ramp.height);
    // A field set to the value it already has sends no signal, so the check is run here in any
    // case; it also settles the verdict on the complete ramp.
    showProblem();
}

void PatternDialog::showProblem()
{
    // Judges the ramp as read from the widgets, after any clamping, so the verdict fits what
    // ramp() hands to the caller.
    const std::string problem = patternProblem(customRamp(ramp()));
    pProblem->setText(QString::fromStdString(problem));
    pProblem->setVisible(!problem.empty());
    pButtons->button(QDialogButtonBox::Ok)->setEnabled(problem.empty());
}
