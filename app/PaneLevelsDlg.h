#pragma once

#include <QDialog>
#include <QString>

// "Pane Levels...": how many codes each pane really shows, per channel, as
// read back from its framebuffer, with a button that copies the report.
class PaneLevelsDlg : public QDialog {
    Q_OBJECT

public:
    PaneLevelsDlg(const QString &report, QWidget *parent = nullptr);

    const QString &report() const { return strReport; }

public slots:
    void copyReport();

private:
    QString strReport;
};
