#pragma once

#include "ReportDlg.h"

// "Pane Levels...": how many codes each pane really shows, per channel, as
// read back from its framebuffer, with a button that copies the report.
class PaneLevelsDlg : public ReportDlg {
    Q_OBJECT

public:
    explicit PaneLevelsDlg(const QString &report, QWidget *parent = nullptr)
        : ReportDlg(QStringLiteral("Pane Levels"), report, QStringLiteral("PaneLevels"),
                    QStringLiteral("CopyLevelsBtn"), parent)
    {
    }
};
