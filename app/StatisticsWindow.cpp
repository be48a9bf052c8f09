/*
 * Reports on the picture's values and on the codes both panes show for the same texels, as text
 * and as two histograms. A draw calls follow(), which queues one refresh() on the event loop;
 * refresh() reads everything back, keeps the codes in leftCodes and rightCodes and the text in
 * strReport, then has the histograms binned. Changing the channel bins the kept codes again
 * without another readback. The copy slots hand out the results already held.
 */
#include "StatisticsWindow.h"

#include "CodeHistogram.h"
#include "HistogramPlot.h"
#include "LevelCount.h"
#include "PixelReadoutText.h"
#include "RegionSelection.h"
#include "RegionStatistics.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

StatisticsWindow::StatisticsWindow(zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer,
                                   const RegionSelection *region, QWidget *parent)
    : QDialog(parent), pLeft(left), pRight(right), pViewer(viewer), pRegion(region)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Statistics"));
    setModal(false);
    pText = new QPlainTextEdit(this);
    pText->setObjectName(QStringLiteral("StatisticsText"));
    pText->setReadOnly(true);
    pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pText->setMinimumSize(pText->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 90,
                          pText->fontMetrics().lineSpacing() * 14);
    pChannel = new QComboBox(this);
    pChannel->setObjectName(QStringLiteral("HistogramChannel"));
    // The position in this list is the channel number channelBins() takes, so the order must match
    // there.
    pChannel->addItems({QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("Luminance")});
    pLogarithmic = new QCheckBox(QStringLiteral("Logarithmic counts"), this);
    pLogarithmic->setObjectName(QStringLiteral("HistogramLogarithmic"));
    pLeftPlot = new HistogramPlot(QStringLiteral("left pane"), this);
    pLeftPlot->setObjectName(QStringLiteral("LeftHistogram"));
    pRightPlot = new HistogramPlot(QStringLiteral("right pane"), this);
    pRightPlot->setObjectName(QStringLiteral("RightHistogram"));
    // Connected after the items are added and both plots exist: filling an empty combo box changes
    // its index from -1 to 0, which would otherwise call showHistograms() on unset plots.
    connect(pChannel, &QComboBox::currentIndexChanged, this, &StatisticsWindow::showHistograms);
    connect(pLogarithmic, &QCheckBox::toggled, this, [this](bool bOn) {
        pLeftPlot->setLogarithmic(bOn);
        pRightPlot->setLogarithmic(bOn);
    });
    auto *histogramControls = new QHBoxLayout;
    histogramControls->addWidget(pChannel);
    histogramControls->addWidget(pLogarithmic);
    histogramControls->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyStatisticsBtn"));
    connect(copy, &QPushButton::clicked, this, &StatisticsWindow::copyReport);
    QPushButton *copyBins = buttons->addButton(QStringLiteral("Copy Histogram"), QDialogButtonBox::ActionRole);
    copyBins->setObjectName(QStringLiteral("CopyHistogramBtn"));
    connect(copyBins, &QPushButton::clicked, this, &StatisticsWindow::copyHistogram);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pText);
    layout->addLayout(histogramControls);
    layout->addWidget(pLeftPlot);
    layout->addWidget(pRightPlot);
    layout->addWidget(buttons);
}

void StatisticsWindow::follow()
{
    // A hidden window can skip draws because showEvent() refreshes whenever it comes back.
    if (!isVisible() || bPending)
        return;
    // Many draws in one turn of the loop (a drag, a wheel spin) read back once.
    bPending = true;
    // With this as the context object, the queued call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void StatisticsWindow::showEvent(QShowEvent *event)
{
    // Beside the main window the first time, not over the panes it reports on.
    if (!bPlaced && parentWidget()) {
        // Set once, so a later show keeps the place the user moved the window to.
        bPlaced = true;
        move(parentWidget()->frameGeometry().topRight() + QPoint(8, 0));
    }
    QDialog::showEvent(event);
    refresh();
}

void StatisticsWindow::refresh()
{
    // Cleared before the work, so a draw during the refresh can queue the next one.
    bPending = false;
    std::vector<std::uint16_t> halves;
    // Emptied up front, so that on failure no codes of an earlier picture stay beside the message.
    leftCodes = PaneCodes();
    rightCodes = PaneCodes();
    // The order matters: readHalves() runs only with an image present and after the right pane's
    // makeCurrent() has succeeded. Failure at any step gives the same message.
    if (!pViewer->hasImage() || !pRight->makeCurrent() || !pViewer->readHalves(false, halves)) {
        strReport = QStringLiteral("There is no picture to take statistics of.\n");
    } else {
        const std::optional<TexelRect> &region = pRegion->region();
        const RegionStatistics values =
            regionStatistics({pViewer->textureWidth(), pViewer->textureHeight(), halves.data()}, region);
        // The panes' codes over the same texels, cut to the picture.
        std::optional<PixelRect> texels;
        // Takes the rectangle the statistics report having used, not the raw selection, so text
        // and codes cover the same texels. Without one, texels stays empty.
        if (values.region)
            texels = PixelRect{values.region->x, values.region->y, values.region->width, values.region->height};
        leftCodes = pLeft->readPicture(texels);
        rightCodes = pRight->readPicture(texels);
        strReport = QString::fromStdString(regionStatisticsText(values))
                  + paneLevelsText(countLevels(leftCodes), countLevels(rightCodes));
    }
    pText->setPlainText(strReport);
    showHistograms();
}

namespace {

// The chosen channel of every pixel read: 0 to 2 red, green, blue, 3 luminance.
std::vector<std::uint64_t> channelBins(const PaneCodes &read, int channel)
{
    // The depth becomes a shift below: 8 bits give 256 bins, 10 give 1024, and 16, the most
    // accepted, 65536. Other depths yield no bins.
    if (read.bits <= 0 || read.bits > 16)
        return {};
    std::vector<int> codes;
    codes.reserve(read.codes.size());
    // Any index outside 0 to 2 falls through to luminance, including the -1 of a combo box with no
    // selection.
    for (const PaneCode &c : read.codes)
        codes.push_back(channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : luminanceCode(c.r, c.g, c.b));
    return codeHistogram(codes, 1 << read.bits);
}

} // namespace

void StatisticsWindow::showHistograms()
{
    pLeftPlot->setBins(channelBins(leftCodes, pChannel->currentIndex()));
    pRightPlot->setBins(channelBins(rightCodes, pChannel->currentIndex()));
}

QString StatisticsWindow::histogramCsvText() const
{
    // Taken from the plots rather than binned anew, so the CSV matches the channel currently
    // chosen.
    return QString::fromStdString(histogramCsv(pLeftPlot->bins(), pRightPlot->bins()));
}

void StatisticsWindow::copyHistogram()
{
    QApplication::clipboard()->setText(histogramCsvText());
}

void StatisticsWindow::copyReport()
{
    QApplication::clipboard()->setText(strReport);
}
