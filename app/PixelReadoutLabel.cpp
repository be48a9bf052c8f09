#include "PixelReadoutLabel.h"

#include "PixelReadoutText.h"

#include <QFontDatabase>

PixelReadoutLabel::PixelReadoutLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PixelReadoutLabel"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextFormat(Qt::PlainText);
    // Each line in its own place whether the other is there or not.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Full screen takes the margins away around it; the text keeps off the
    // screen's edge.
    setContentsMargins(4, 2, 4, 2);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QSize PixelReadoutLabel::sizeHint() const
{
    QSize text;
    for (const PixelReading &reading : widestReadings())
        text = text.expandedTo(fontMetrics().boundingRect(QRect(), alignment(), readoutText(reading)).size());
    const QMargins margins = contentsMargins() + margin();
    return text + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize PixelReadoutLabel::minimumSizeHint() const
{
    return sizeHint();
}
