#include "zpvViewerWin.h"

#include "AboutBox.h"
#include "AfterFirstFrame.h"
#include "ClosedWindowPointer.h"
#include "DecoderLocation.h"
#include "DevicePointer.h"
#include "DisplayControlsMenu.h"
#include "FrameTimes.h"
#include "FramebufferReport.h"
#include "ImageInfo.h"
#include "IsolatedDecode.h"
#include "OpenDialogFilters.h"
#include "OpenFailureMessage.h"
#include "PixelInspector.h"
#include "TestPatternMenu.h"
#include "UnreadableReason.h"
#include "ViewMode.h"
#include "zpvViewer.h"
#include "zpvViewerScaleDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

namespace {
const char *const kMessageTitle = "Corvane";
} // namespace

zpvViewerWin::zpvViewerWin(QWidget *parent) : QMainWindow(parent)
{
    nLastX = 0;
    nLastY = 0;
    // Until a file is opened, the box describes the image the decoding
    // library starts with.
    strImageInfo = startupImageInfoText();
    ui.setupUi(this);
    pScaleDlg = new zpvViewerScaleDlg(this);
    pPointer = new DevicePointer(this);
    new ClosedWindowPointer(this);
    bDragging = false;
    pViewer = new zpvViewer();

    QStringList emptyPanes;
    if (!ui.Image10BWidget->initialize(pViewer, true)) {
        QMessageBox::critical(this, kMessageTitle, "Could not get a 10 Bit visual!", QMessageBox::Ok,
                              QMessageBox::NoButton);
        if (!ui.Image10BWidget->initialize(pViewer, false))
            emptyPanes << QStringLiteral("Could not get an 8 Bit visual for the left pane either: it stays empty.");
    }
    if (!ui.Image8BWidget->initialize(pViewer, false, ui.Image10BWidget->renderingContext))
        emptyPanes << QStringLiteral("Could not get an 8 Bit visual for the right pane: it stays empty.");
    if (!ui.Image10BWidget->shareLists(ui.Image8BWidget->renderingContext) && emptyPanes.isEmpty())
        emptyPanes << QStringLiteral("The two panes could not share the picture: the left pane stays empty.");
    // A pane that cannot draw is said so before the window opens, never left
    // to be taken for a black picture.
    if (!emptyPanes.isEmpty())
        QMessageBox::critical(this, kMessageTitle, emptyPanes.join(QLatin1Char('\n')), QMessageBox::Ok,
                              QMessageBox::NoButton);

    auto *readout = new QLabel(statusBar());
    readout->setObjectName("PixelReadoutLabel");
    readout->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A long reading must never widen the window.
    readout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(readout, 1);
    pInspector = new PixelInspector(ui.Image10BWidget, ui.Image8BWidget, pViewer, readout, this);
    for (zpvGLWidget *pane : {ui.Image10BWidget, ui.Image8BWidget}) {
        noteFrameTimes(pane, pViewer);
        pane->addAction(ui.actionCopy_Pixel_Values);
        pane->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    bContinuousView = false;
    ui.actionView_mode->setText("Continuous View");

    connect(ui.actionOpen_Image, SIGNAL(triggered()), this, SLOT(openFileDialogue()));
    connect(ui.actionImage_Information, SIGNAL(triggered()), this, SLOT(showImageInfo()));
    connect(ui.actionTest_Image, SIGNAL(triggered()), this, SLOT(showTestImage()));
    connect(ui.actionView_mode, SIGNAL(triggered()), this, SLOT(toggleViewMode()));
    connect(ui.actionExit, SIGNAL(triggered()), this, SLOT(exitApp()));
    connect(ui.actionScaleImage, SIGNAL(triggered()), this, SLOT(showScaleDlg()));
    connect(ui.actionAbout, SIGNAL(triggered()), this, SLOT(showAbout()));
    connect(ui.actionCopy_Pixel_Values, SIGNAL(triggered()), pInspector, SLOT(copyPixelValues()));
    connect(ui.actionTexel_Values, SIGNAL(toggled(bool)), pInspector, SLOT(showTexelValues(bool)));
    connect(ui.actionPane_Levels, SIGNAL(triggered()), pInspector, SLOT(showPaneLevels()));
    // Next to "Test Image", before the separator that follows it.
    const QList<QAction *> viewEntries = ui.menuView->actions();
    const qsizetype testImage = viewEntries.indexOf(ui.actionTest_Image);
    ui.menuView->insertMenu(viewEntries.value(testImage + 1),
                            new TestPatternMenu(this, [this](const TestPattern &pattern) { showPattern(pattern); }));
    pControlsSummary = new QLabel(this);
    pControlsSummary->setObjectName("DisplayControlsSummary");
    statusBar()->addPermanentWidget(pControlsSummary);
    new DisplayControlsMenu(this, ui.menuView, ui.actionScaleImage,
                            [this](const DisplayControls &controls) { applyDisplayControls(controls); });
    setAcceptDrops(true);

    pDecoder = std::make_unique<WarmDecoder>(decoderProgramPath());
    // The shader compiler and a decoder loading its libraries would each hold
    // up the grey quad; until the first picture neither is needed, and
    // either is got ready on demand if a file comes first.
    afterFirstFrame(ui.Image10BWidget, ui.Image8BWidget, this, [this] {
        if (ui.Image8BWidget->makeCurrent())
            pViewer->prepareProgram();
        pDecoder->prepare();
    });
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
    pInspector->renderPanes();
}

void zpvViewerWin::openFileDialogue()
{
    QStringList filters;
    for (const char *filter : kOpenDialogFilters)
        filters << tr(filter);
    openImage(QFileDialog::getOpenFileName(this, tr("Open Image"), QStringLiteral("/"), filters.join(";;"),
                                           nullptr));
}

void zpvViewerWin::openImage(const QString &fileName)
{
    // A drop can arrive while the decoder of an earlier file is still at work.
    if (fileName.isEmpty() || bDecoding)
        return;
    bDecoding = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DecodedImage image;
    OpenFailure failure;
    failure.outcome = pDecoder->decode(
        fileName, image, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10); },
        [this, &failure](const ImageShape &shape) {
            failure.picture = shape;
            return pViewer->canHold(shape.width, shape.height, shape.format, shape.type);
        });
    QApplication::restoreOverrideCursor();
    bDecoding = false;
    // The next file's decoder gets ready while the user looks at this
    // picture or reads why it did not open, once the event loop has had its
    // turn: starting a process then costs the picture nothing.
    QTimer::singleShot(0, this, [this] { pDecoder->prepare(); });
    if (failure.outcome != DecodeOutcome::Loaded) {
        showOpenFailure(fileName, failure);
        return;
    }
    const PixelUpload &upload = image.upload();
    pViewer->setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type);
    pInspector->setSourceType(image.shownType());
    strImageInfo = imageInfoText(static_cast<int>(image.shownFormat()), static_cast<int>(image.shownType()));
    // The texture has its own copy: the decoder's pages go before drawing.
    image = DecodedImage();
    renderBothPanes();
}

void zpvViewerWin::showOpenFailure(const QString &fileName, OpenFailure failure)
{
    failure.maxTextureSize = pViewer->maxTextureSize();
    failure.limits = DecodeLimits::fromEnvironment();
    if (failure.outcome == DecodeOutcome::Unreadable)
        failure.unreadableReason = unreadableReason(fileName);
    // Plain text: a file name is no markup.
    QMessageBox box(QMessageBox::Warning, kMessageTitle, openFailureMessage(fileName, failure), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void zpvViewerWin::showImageInfo()
{
    QMessageBox::information(this, kMessageTitle, QString::fromStdString(strImageInfo), QMessageBox::Ok,
                             QMessageBox::NoButton);
}

void zpvViewerWin::showTestImage()
{
    pViewer->loadTestImage();
    pInspector->setSourceType(GL_FLOAT);
    renderBothPanes();
}

void zpvViewerWin::showPattern(const TestPattern &pattern)
{
    const PatternPixels pixels = renderPattern(pattern);
    if (!pixels.rgba || !pViewer->canHold(pixels.width, pixels.height, GL_RGBA, GL_HALF_FLOAT)) {
        QMessageBox::warning(this, kMessageTitle,
                             QString("The pattern of %1 x %2 pixels is too large to show here.")
                                 .arg(pattern.ramp.width)
                                 .arg(pattern.ramp.height));
        return;
    }
    pViewer->setImage(pixels.width, pixels.height, pixels.rgba.get(), GL_RGBA, GL_HALF_FLOAT);
    pInspector->setSourceType(GL_HALF_FLOAT);
    strImageInfo = patternDescription(pattern);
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

void zpvViewerWin::applyDisplayControls(const DisplayControls &controls)
{
    pViewer->setDisplayControls(controls);
    pControlsSummary->setText(QString::fromStdString(displayControlsSummary(controls)));
    renderBothPanes();
}

void zpvViewerWin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = pPointer->position(this, event);
    nLastX = pos.x();
    nLastY = pos.y();
    bDragging = true;
}

void zpvViewerWin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = pPointer->position(this, event);
    nLastX = pos.x();
    nLastY = pos.y();
    bDragging = false;
}

void zpvViewerWin::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = pPointer->position(this, event);
    // Without a drag only a new texel under the pointer is worth a draw:
    // the panes read their codes for it as they draw.
    const bool bNewTexel = pInspector->pointerAt(pos);
    if (!bDragging) {
        if (bNewTexel)
            renderBothPanes();
        return;
    }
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

QString zpvViewerWin::aboutText() const
{
    const SurfaceFacts left = ui.Image10BWidget->facts();
    const SurfaceFacts right = ui.Image8BWidget->facts();
    const bool shared = glws::WindowSystem::sharesObjectsWith(ui.Image10BWidget->renderingContext,
                                                ui.Image8BWidget->renderingContext);
    return QString::fromStdString(framebufferReport("Veltra Corvane " CORVANE_VERSION, left, right, shared));
}

void zpvViewerWin::showAbout()
{
    AboutBox box(kMessageTitle, aboutText(), this);
    box.exec();
}

namespace {
// Only a local file can go the way a file from the open dialog goes.
QString droppedFile(const QMimeData *mime)
{
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
} // namespace

void zpvViewerWin::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void zpvViewerWin::dropEvent(QDropEvent *event)
{
    const QString fileName = droppedFile(event->mimeData());
    if (fileName.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openImage(fileName);
}
