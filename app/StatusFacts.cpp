#include "StatusFacts.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QStatusBar>

#include <cmath>

// Asks for the whole name's width, so that it shows whole wherever the bar
// has the room, but makes do with the width of an ellipsis: a label's usual
// minimum, its whole text, would make the window at least as wide as the
// longest name. What it gets, it fills with the name elided in the middle,
// which keeps the name's start and its extension.
class StatusFacts::NameLabel : public QLabel {
public:
    explicit NameLabel(QWidget *parent) : QLabel(parent) {}

    // The bar lays its labels out at once, so that the name shown fits the
    // room it gets from the start, not the room the last one had.
    void setName(const QString &name)
    {
        whole = name;
        updateGeometry();
        if (QLayout *layout = parentWidget()->layout())
            layout->activate();
        elide();
    }

    QSize sizeHint() const override { return withChrome(whole); }
    QSize minimumSizeHint() const override { return withChrome(QString(QChar(0x2026))); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Eliding measures to fractions of a pixel: a width rounded to the
    // nearest could cut a name that fits.
    QSize withChrome(const QString &text) const
    {
        const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
        const QMargins margins = contentsMargins();
        return {textWidth + margins.left() + margins.right() + 2 * margin(),
                fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()};
    }

    void elide()
    {
        const int room = contentsRect().width() - 2 * margin();
        setText(fontMetrics().elidedText(whole, Qt::ElideMiddle, room));
    }

    QString whole;
};

namespace {
template <typename Label>
Label *addFact(QStatusBar *bar, const char *objectName)
{
    auto *label = new Label(bar);
    label->setObjectName(QLatin1String(objectName));
    // A file name is no markup.
    label->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(label);
    return label;
}
} // namespace

StatusFacts::StatusFacts(QStatusBar *bar)
    : pBar(bar), pName(addFact<NameLabel>(bar, "statusFileName")), pSize(addFact<QLabel>(bar, "statusImageSize")),
      pFormat(addFact<QLabel>(bar, "statusImageFormat")), pZoom(addFact<QLabel>(bar, "statusZoom")),
      pPlace(addFact<QLabel>(bar, "statusFolderPlace"))
{
}

void StatusFacts::showFile(const QString &path, int nWidth, int nHeight, const QString &formatAndType)
{
    pName->setName(QFileInfo(path).fileName());
    pName->setToolTip(path);
    pSize->setText(QStringLiteral("%1 x %2").arg(nWidth).arg(nHeight));
    pFormat->setText(formatAndType);
}

void StatusFacts::showZoom(float fZoom)
{
    // Below 10 % a whole percent says too little.
    const double percent = double(fZoom) * 100.0;
    // The choice looks at the unrounded percentage: 0.055 reads "5.5 %" and 0.5 reads "50 %", but
    // 0.0996 is still below ten and reads "10.0 %".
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
