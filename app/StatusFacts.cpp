#include "StatusFacts.h"

#include <QLabel>
#include <QStatusBar>

#include <cmath>

namespace {
QLabel *addFact(QStatusBar *bar, const char *objectName)
{
    auto *label = new QLabel(bar);
    label->setObjectName(QLatin1String(objectName));
    // A file name is no markup.
    label->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(label);
    return label;
}
} // namespace

StatusFacts::StatusFacts(QStatusBar *bar)
    : pBar(bar), pName(addFact(bar, "statusFileName")), pSize(addFact(bar, "statusImageSize")),
      pFormat(addFact(bar, "statusImageFormat")), pZoom(addFact(bar, "statusZoom")),
      pPlace(addFact(bar, "statusFolderPlace"))
{
}

void StatusFacts::showFile(const QString &name, int nWidth, int nHeight, const QString &formatAndType)
{
    pName->setText(name);
    pSize->setText(QStringLiteral("%1 x %2").arg(nWidth).arg(nHeight));
    pFormat->setText(formatAndType);
}

void StatusFacts::showZoom(float fZoom)
{
    // Below 10 % a whole percent says too little.
    const double percent = double(fZoom) * 100.0;
    pZoom->setText(percent < 10.0 ? QStringLiteral("%1 %").arg(percent, 0, 'f', 1)
                                  : QStringLiteral("%1 %").arg(std::lround(percent)));
}

void StatusFacts::showPlace(int nIndex, int nCount, bool bGiven)
{
    const QString place = QStringLiteral("%1 of %2").arg(nIndex).arg(nCount);
    pPlace->setText(nIndex <= 0 ? QString() : bGiven ? place + QStringLiteral(" given") : place);
}

void StatusFacts::say(const QString &message, int nMilliseconds)
{
    pBar->showMessage(message, nMilliseconds);
}

void StatusFacts::clearNews()
{
    pBar->clearMessage();
}
