#pragma once

#include <QDialog>
#include <QString>

// A report to read and keep: its text in a fixed-width font, with a button
// that copies it as it stands.
class ReportDlg : public QDialog {
    Q_OBJECT

public:
    // The dialog, its text view and its Copy button take the object names
    // `name` + "Dlg", `name` + "Text" and `copyName`.
    ReportDlg(const QString &title, const QString &report, const QString &name, const QString &copyName,
              QWidget *parent = nullptr);

    const QString &report() const { return strReport; }

public slots:
    void copyReport();

private:
    QString strReport;
};
