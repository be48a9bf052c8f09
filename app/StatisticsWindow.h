#pragma once

#include "PaneCode.h"

#include <QDialog>
#include <QString>

class HistogramPlot;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class RegionSelection;
class zpvGLWidget;
class zpvViewer;

// View > Statistics...: the file's values over the region, or the whole
// picture while there is none (per channel minimum, maximum, mean, standard
// deviation, NaN and infinity counts), and each pane's codes there, read
// back (distinct, lowest, highest, pixels read). It stays open beside the
// window and follows the region, the picture, the view and the display
// controls: every draw of the panes brings it up to date once the event
// loop has had its turn. Below, the histogram of one channel's codes (R, G,
// B or luminance) in each pane over the same pixels, the left pane's above
// the right one's, with linear or logarithmic counts; Copy Histogram gives
// the bins as CSV text.
class StatisticsWindow : public QDialog {
    Q_OBJECT

public:
    StatisticsWindow(zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer, const RegionSelection *region,
                     QWidget *parent);

    // The panes were drawn anew: what the window shows may have changed.
    void follow();
    const QString &report() const { return strReport; }
    // The bins as Copy Histogram gives them.
    QString histogramCsvText() const;

public slots:
    void copyReport();
    void copyHistogram();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showHistograms();

    zpvGLWidget *pLeft;
    zpvGLWidget *pRight;
    zpvViewer *pViewer;
    const RegionSelection *pRegion;
    QPlainTextEdit *pText;
    QComboBox *pChannel;
    QCheckBox *pLogarithmic;
    HistogramPlot *pLeftPlot;
    HistogramPlot *pRightPlot;
    PaneCodes leftCodes;
    PaneCodes rightCodes;
    QString strReport;
    bool bPending = false;
    bool bPlaced = false;
};
