/*
 * Shows a finished report as read-only text and copies it to the clipboard on request. The text is
 * handed over once, at construction, and kept for the copy button.
 */
#include "PaneLevelsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PaneLevelsDlg::PaneLevelsDlg(const QString &report, QWidget *parent) : QDialog(parent), strReport(report)
{
    setObjectName("PaneLevelsDlg");
    setWindowTitle("Pane Levels");
    auto *text = new QPlainTextEdit(report, this);
    text->setObjectName("PaneLevelsText");
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for 48 digits across and 12 lines down, measured after the fixed font is set because
    // the metrics follow the font.
    text->setMinimumSize(text->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48,
                         text->fontMetrics().lineSpacing() * 12);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role makes a button that neither accepts nor rejects, so copying leaves the
    // dialog open.
    QPushButton *copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
    copy->setObjectName("CopyLevelsBtn");
    connect(copy, SIGNAL(clicked()), this, SLOT(copyReport()));
    // Close has the reject role, so it arrives as rejected().
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

void PaneLevelsDlg::copyReport()
{
    QApplication::clipboard()->setText(strReport);
}
