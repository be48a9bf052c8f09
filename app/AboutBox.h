#pragma once

#include <QDialog>

class QPlainTextEdit;

// The "About ..." box. A message box caps its width well below that of the
// screen and cuts preformatted lines there; this one shows the report in a
// fixed-width font, so that the panes' columns line up, and grows to show
// every line whole. Only on a screen too small for that does it scroll.
class AboutBox : public QDialog {
public:
    AboutBox(const QString &title, const QString &text, QWidget *parent);

    QString text() const;
    // Where the text is shown, to check what is visible of it.
    QPlainTextEdit *textView() const { return pView; }

private:
    void fitToText();

    QPlainTextEdit *pView = nullptr;
};
