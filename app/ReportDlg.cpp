/*
 * Shows a finished report in a read-only text view that doesn't wrap, and copies the stored string
 * to the clipboard on request. The dialog never changes the text after construction.
 */
#include "ReportDlg.h"

#include <QApplication>

#include <algorithm>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReportDlg::ReportDlg(const QString &title, const QString &report, const QString &name, const QString &copyName,
                     QWidget *parent)
    : QDialog(parent), strReport(report)
{
    setObjectName(name + QStringLiteral("Dlg"));
    setWindowTitle(title);
    auto *text = new QPlainTextEdit(report, this);
    text->setObjectName(name + QStringLiteral("Text"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // As wide as the longest line, so that the columns read whole.
    int longest = 48;
    // Two spare columns go beyond the longest line: 60 characters ask for 62 columns, while 46 or
    // fewer, or an empty report, stay at 48.
    for (const QString &line : report.split(QLatin1Char('\n')))
        longest = std::max(longest, static_cast<int>(line.size()) + 2);
    text->setMinimumSize(text->fontMetrics().horizontalAdvance(QLatin1Char('0')) * longest,
                         text->fontMetrics().lineSpacing() * 12);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // An ActionRole button emits neither accepted nor rejected, so copying leaves the dialog open;
    // Close arrives as rejected.
    QPushButton *copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
    copy->setObjectName(copyName);
    connect(copy, SIGNAL(clicked()), this, SLOT(copyReport()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

void ReportDlg::copyReport()
{
    QApplication::clipboard()->setText(strReport);
}
