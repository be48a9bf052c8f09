#include "zpvViewerWin.h"

#include "ImageInfo.h"
#include "ImageLoader.h"
#include "ViewMode.h"
#include "zpvViewer.h"
#include "zpvViewerScaleDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
const char *const kImageFilter =
    "Image Files (*.bmp *.cut *.jpg *.pcd *.pcx *.png *.tga *.tif *.gif *.dds *.dcx *.psd *.hdr)";
const char *const kMessageTitle = "Corvane";
} // namespace

zpvViewerWin::zpvViewerWin(QWidget *parent) : QMainWindow(parent)
{
    nLastX = 0;
    nLastY = 0;
    initImageLibrary();
    ui.setupUi(this);
    pScaleDlg = new zpvViewerScaleDlg(this);
    bDragging = false;
    pViewer = new zpvViewer();

    if (!ui.Image10BWidget->initialize(pViewer, true)) {
        QMessageBox::critical(this, kMessageTitle, "Could not get a 10 Bit visual!", QMessageBox::Ok,
                              QMessageBox::NoButton);
        ui.Image10BWidget->initialize(pViewer, false);
    }
    ui.Image8BWidget->initialize(pViewer, false);
    ui.Image10BWidget->shareLists(ui.Image8BWidget->renderingContext);

    bContinuousView = false;
    ui.actionView_mode->setText("Continuous View");

    connect(ui.actionOpen_Image, SIGNAL(triggered()), this, SLOT(openFileDialogue()));
    connect(ui.actionImage_Information, SIGNAL(triggered()), this, SLOT(showImageInfo()));
    connect(ui.actionTest_Image, SIGNAL(triggered()), this, SLOT(showTestImage()));
    connect(ui.actionView_mode, SIGNAL(triggered()), this, SLOT(toggleViewMode()));
    connect(ui.actionExit, SIGNAL(triggered()), this, SLOT(exitApp()));
    connect(ui.actionScaleImage, SIGNAL(triggered()), this, SLOT(showScaleDlg()));
}

// The panes are destroyed after this body, and they never draw while being
// destroyed, so the renderer can go first.
zpvViewerWin::~zpvViewerWin()
{
    delete pViewer;
    pViewer = nullptr;
}

void zpvViewerWin::renderBothPanes()
{
    ui.Image10BWidget->render();
    ui.Image8BWidget->render();
}

void zpvViewerWin::openFileDialogue()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Image"), QStringLiteral("/"),
                                                          tr(kImageFilter), nullptr);
    PixelUpload upload;
    if (!loadImageFile(fileName, upload))
        return;
    pViewer->setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type);
    renderBothPanes();
}

void zpvViewerWin::showImageInfo()
{
    const std::string text = currentImageInfoText();
    QMessageBox::information(this, kMessageTitle, QString::fromStdString(text), QMessageBox::Ok,
                             QMessageBox::NoButton);
}

void zpvViewerWin::showTestImage()
{
    pViewer->loadTestImage();
    renderBothPanes();
}

void zpvViewerWin::toggleViewMode()
{
    if (bContinuousView) {
        ui.actionView_mode->setText("Continuous View");
        ui.Image10BWidget->setViewMode(ViewWhole);
        ui.Image8BWidget->setViewMode(ViewWhole);
    } else {
        ui.actionView_mode->setText("Dual View");
        ui.Image10BWidget->setViewMode(ViewLeftHalf);
        ui.Image8BWidget->setViewMode(ViewRightHalf);
    }
    bContinuousView = !bContinuousView;
    renderBothPanes();
}

void zpvViewerWin::exitApp()
{
    QCoreApplication::exit(0);
}

void zpvViewerWin::showScaleDlg()
{
    pScaleDlg->setVisible(true);
}

void zpvViewerWin::updateScale(float fScale, float fThreshold)
{
    pViewer->setScale(fScale, fThreshold);
    renderBothPanes();
}

void zpvViewerWin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    nLastX = pos.x();
    nLastY = pos.y();
    bDragging = true;
}

void zpvViewerWin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    nLastX = pos.x();
    nLastY = pos.y();
    bDragging = false;
}

void zpvViewerWin::mouseMoveEvent(QMouseEvent *event)
{
    if (!bDragging)
        return;
    const QPoint pos = event->position().toPoint();
    const int dx = pos.x() - nLastX;
    const int dy = pos.y() - nLastY;
    nLastX = pos.x();
    nLastY = pos.y();
    pViewer->panBy(dx, dy);
    renderBothPanes();
}

void zpvViewerWin::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 whichever way the wheel is mounted.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    pViewer->zoomBy(static_cast<float>(delta / 3600.0));
    renderBothPanes();
}
