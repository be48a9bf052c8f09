#include "AboutBox.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The system's fixed font where the toolkit can tell it is one. A family
// whose files state no spacing (Noto Sans Mono among them) is taken for
// proportional, and fontconfig may hand one out for "monospace" even where
// a family that states it is installed: then the first installed Latin
// family that states it, at the system font's size.
QFont fixedPitchFont()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch())
        return system;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont font = system;
        font.setFamilies({family});
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    // None stated anywhere: the system's choice is the best guess there is.
    return system;
}

// Room the window system's frame around the box takes, which the box cannot
// measure before it is shown.
constexpr int kWindowFrameAllowance = 48;

// The view's size with every line laid out whole and nothing to scroll,
// measured the way the view lays its lines out.
QSize wholeTextSize(const QPlainTextEdit *view)
{
    qreal widest = 0;
    qreal height = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), view->font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLeadingIncluded(true);
        line.setNumColumns(block.length());
        layout.endLayout();
        widest = std::max(widest, line.naturalTextWidth());
        // The view gives every line whole pixels.
        height += std::ceil(line.height());
    }
    // The document margin on both sides and the cursor's column at the end
    // of the longest line; a pixel each way for rounding.
    const qreal margins = 2 * view->document()->documentMargin() + 2 * view->frameWidth();
    return {static_cast<int>(std::ceil(widest + margins)) + view->cursorWidth() + 1,
            static_cast<int>(std::ceil(height + margins)) + 1};
}

} // namespace

AboutBox::AboutBox(const QString &title, const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    pView = new QPlainTextEdit(this);
    pView->setReadOnly(true);
    pView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pView->setLineWrapMode(QPlainTextEdit::NoWrap);
    pView->setFont(fixedPitchFont());
    pView->setFrameShape(QFrame::NoFrame);
    // Reads as the box's own text, not as a field to type into.
    QPalette palette = pView->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    pView->setPalette(palette);
    pView->setPlainText(text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *content = new QHBoxLayout;
    content->addWidget(icon);
    content->addWidget(pView, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    layout->addWidget(buttons);
    fitToText();
}

QString AboutBox::text() const
{
    return pView->toPlainText();
}

void AboutBox::fitToText()
{
    const QSize whole = wholeTextSize(pView);
    pView->setMinimumSize(whole);
    const QSize wanted = sizeHint();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen->availableGeometry().size() - QSize(kWindowFrameAllowance, kWindowFrameAllowance);
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
        // Nothing to scroll: without this, a scroll bar shown for a moment
        // during the first layout takes room that keeps the other one shown.
        pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    // Too much for the screen: the view gives up what does not fit and scrolls.
    const QSize chrome = wanted - whole;
    pView->setMinimumSize(whole.boundedTo(room - chrome));
    resize(wanted.boundedTo(room));
}
