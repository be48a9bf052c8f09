#include "zpvViewerWin.h"

#include "AboutBox.h"
#include "AfterFirstFrame.h"
#include "BackgroundOpen.h"
#include "ClosedWindowPointer.h"
#include "DecoderLocation.h"
#include "DevicePointer.h"
#include "DisplayControlsMenu.h"
#include "FileWatch.h"
#include "FolderListing.h"
#include "FrameTimes.h"
#include "FramebufferReport.h"
#include "FullScreenMode.h"
#include "ImageInfo.h"
#include "IsolatedDecode.h"
#include "KeyActions.h"
#include "OpenDialogFilters.h"
#include "OpenFailureMessage.h"
#include "PixelInspector.h"
#include "PixelReadoutLabel.h"
#include "TestPatternMenu.h"
#include "RecentFiles.h"
#include "StatusFacts.h"
#include "UnreadableReason.h"
#include "ViewMode.h"
#include "ViewerSettings.h"
#include "zpvViewer.h"
#include "zpvViewerScaleDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace {
const char *const kMessageTitle = "Corvane";
// Ctrl+wheel: the zoom factor of one notch.
constexpr double kPointerZoomStep = 1.25;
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

    // Under the panes rather than in the status bar: there it has a line of
    // its own, and it stays when full screen hides the bars.
    auto *readout = new PixelReadoutLabel(ui.centralwidget);
    ui.centralLayout->addWidget(readout);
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
    pFullScreen = std::make_unique<FullScreenMode>(this, ui.centralLayout);
    pStatus = std::make_unique<StatusFacts>(ui.statusbar);
    QStringList filters;
    for (const char *filter : kOpenDialogFilters)
        filters << QString::fromLatin1(filter);
    pFolder = std::make_unique<FolderListing>(filterPatterns(filters));
    addFileMenuEntries();
    addKeyActions(this, ui.menuFile, ui.actionExit, ui.menuView,
                  [this](ViewerCommand command) { runCommand(command); });
    auto *shortcuts = new QAction(QStringLiteral("Keyboard Shortcuts"), this);
    shortcuts->setObjectName(QStringLiteral("actionKeyboard_Shortcuts"));
    ui.menuHelp->addAction(shortcuts);
    connect(shortcuts, &QAction::triggered, this, &zpvViewerWin::showKeyboardShortcuts);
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
    pOpen = new BackgroundOpen(
        *pDecoder, [this](DecodeOutcome outcome, DecodedImage &image) { openEnded(outcome, image); },
        [this](double fDone) { showOpenProgress(fDone); }, this);
    // Storage for the picture is made while the decoder works: fresh storage
    // can cost more than the decode, and then it costs only the difference.
    pOpen->onSizeNoted([this](int width, int height) {
        if (ui.Image8BWidget->makeCurrent())
            pViewer->prepareStorage(width, height);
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
    pStatus->showZoom(pViewer->zoom());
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
    openFile(fileName, OpenOrigin::User);
}

void zpvViewerWin::openStartedImage(const QString &fileName, std::unique_ptr<RunningDecode> running)
{
    openFile(fileName, OpenOrigin::User, std::move(running));
}

void zpvViewerWin::openFile(const QString &fileName, OpenOrigin origin, std::unique_ptr<RunningDecode> started)
{
    if (fileName.isEmpty())
        return;
    // A new open while one runs stops the first: the last one wins.
    if (pOpen->running())
        pOpen->cancel();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    strOpening = fileName;
    eOpening = origin;
    openingShape = ImageShape();
    pCancelOpen->setEnabled(true);
    const auto canShow = [this](const ImageShape &shape) {
        openingShape = shape;
        return pViewer->canHold(shape.width, shape.height, shape.format, shape.type);
    };
    if (started)
        pOpen->follow(fileName, std::move(started), canShow);
    else
        pOpen->start(fileName, canShow);
}

void zpvViewerWin::openEnded(DecodeOutcome outcome, DecodedImage &image)
{
    QApplication::restoreOverrideCursor();
    pCancelOpen->setEnabled(false);
    // The next file's decoder gets ready while the user looks at this
    // picture or reads why it did not open, once the event loop has had its
    // turn: starting a process then costs the picture nothing.
    QTimer::singleShot(0, this, [this] { pDecoder->prepare(); });
    if (outcome != DecodeOutcome::Loaded) {
        dropPreparedStorage();
        OpenFailure failure;
        failure.outcome = outcome;
        failure.picture = openingShape;
        showOpenFailure(strOpening, eOpening, failure);
    } else {
        showDecoded(strOpening, eOpening, image);
    }
}

// Storage made for a picture that will not come goes at once, not with the
// next picture.
void zpvViewerWin::dropPreparedStorage()
{
    if (ui.Image8BWidget->makeCurrent())
        pViewer->dropPreparedStorage();
}

bool zpvViewerWin::isOpening() const
{
    return pOpen->running();
}

void zpvViewerWin::cancelOpen()
{
    if (!pOpen->running())
        return;
    pOpen->cancel();
    dropPreparedStorage();
    QApplication::restoreOverrideCursor();
    pCancelOpen->setEnabled(false);
    pStatus->say(QStringLiteral("Open cancelled"));
    QTimer::singleShot(0, this, [this] { pDecoder->prepare(); });
}

void zpvViewerWin::showOpenProgress(double fDone)
{
    const QString name = QFileInfo(strOpening).fileName();
    pStatus->say(fDone < 0.0 ? QStringLiteral("Opening %1 ...").arg(name)
                             : QStringLiteral("Opening %1: %2 %").arg(name).arg(std::lround(fDone * 100.0)));
}

void zpvViewerWin::showDecoded(const QString &fileName, OpenOrigin origin, DecodedImage &image)
{
    const PixelUpload &upload = image.upload();
    // A reload of a picture of the same size keeps the place the user looks at.
    const bool reloaded = origin == OpenOrigin::Reload || origin == OpenOrigin::Watched;
    const bool keepView = reloaded && pViewer->hasImage() && pViewer->textureWidth() == upload.width
                       && pViewer->textureHeight() == upload.height;
    const float fZoom = pViewer->zoom();
    const float fPanX = pViewer->panX();
    const float fPanY = pViewer->panY();
    pViewer->setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type);
    pInspector->setSourceType(image.shownType());
    if (keepView)
        pViewer->restoreView(fZoom, fPanX, fPanY);
    else if (eStartZoom == StartZoom::One)
        pViewer->setZoom(1.0f);
    strImageInfo = imageInfoText(static_cast<int>(image.shownFormat()), static_cast<int>(image.shownType()));
    // The texture has its own copy: the decoder's pages go before drawing.
    image = DecodedImage();
    pFolder->setCurrent(fileName);
    pWatch->setFile(fileName);
    if (origin == OpenOrigin::User)
        pRecent->add(pFolder->current());
    pStatus->clearNews();
    pStatus->showFile(QFileInfo(fileName).fileName(), pViewer->textureWidth(), pViewer->textureHeight(),
                      QString::fromStdString(strImageInfo).replace(QLatin1Char('\n'), QLatin1String(", ")));
    pStatus->showPlace(pFolder->position(), pFolder->count());
    renderBothPanes();
}

void zpvViewerWin::showOpenFailure(const QString &fileName, OpenOrigin origin, OpenFailure failure)
{
    failure.maxTextureSize = pViewer->maxTextureSize();
    failure.limits = DecodeLimits::fromEnvironment();
    if (failure.outcome == DecodeOutcome::Unreadable)
        failure.unreadableReason = unreadableReason(fileName);
    // Stepping through a folder goes on from a file that did not open, and
    // a box at every such file would stand in the way; so would one each
    // time a watched file is caught half written.
    if (origin == OpenOrigin::Step || origin == OpenOrigin::Watched) {
        pFolder->setCurrent(fileName);
        pStatus->showPlace(pFolder->position(), pFolder->count());
        pStatus->say(QFileInfo(fileName).fileName() + QStringLiteral(": ") + openFailureReason(failure));
        return;
    }
    // Plain text: a file name is no markup.
    QMessageBox box(QMessageBox::Warning, kMessageTitle, openFailureMessage(fileName, failure), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void zpvViewerWin::addFileMenuEntries()
{
    auto *recentMenu = new QMenu(QStringLiteral("Open Recent"), this);
    recentMenu->setObjectName(QStringLiteral("menuOpen_Recent"));
    pRecent = new RecentFiles(
        recentMenu, [this](const QString &path) { openImage(path); },
        [this](const QString &path, const QString &reason) {
            pStatus->say(
                QStringLiteral("%1 is gone from the recent files: %2.").arg(QFileInfo(path).fileName(), reason));
        });
    pWatch = new FileWatch([this] { openFile(pFolder->current(), OpenOrigin::Watched); }, this);
    auto *watch = new QAction(QStringLiteral("Watch for Changes"), this);
    watch->setObjectName(QStringLiteral("actionWatch_for_Changes"));
    watch->setCheckable(true);
    watch->setChecked(viewerSettings().value(QStringLiteral("watchForChanges"), false).toBool());
    pWatch->setEnabled(watch->isChecked());
    connect(watch, &QAction::toggled, this, [this](bool bOn) {
        viewerSettings().setValue(QStringLiteral("watchForChanges"), bOn);
        pWatch->setEnabled(bOn);
    });
    pCancelOpen = new QAction(QStringLiteral("Cancel Open"), this);
    pCancelOpen->setObjectName(QStringLiteral("actionCancel_Open"));
    pCancelOpen->setEnabled(false);
    connect(pCancelOpen, &QAction::triggered, this, &zpvViewerWin::cancelOpen);
    ui.menuFile->insertMenu(ui.actionExit, recentMenu);
    ui.menuFile->insertAction(ui.actionExit, watch);
    ui.menuFile->insertAction(ui.actionExit, pCancelOpen);
}

QString zpvViewerWin::currentFile() const
{
    return pFolder->current();
}

void zpvViewerWin::stepThroughFolder(ViewerCommand command)
{
    if (pFolder->current().isEmpty())
        return;
    FolderListing::Step step = FolderListing::Step::Next;
    if (command == ViewerCommand::PreviousFile)
        step = FolderListing::Step::Previous;
    else if (command == ViewerCommand::FirstFile)
        step = FolderListing::Step::First;
    else if (command == ViewerCommand::LastFile)
        step = FolderListing::Step::Last;
    const QString target = pFolder->target(step);
    if (target.isEmpty()) {
        const bool towardsStart = step == FolderListing::Step::Previous || step == FolderListing::Step::First;
        pStatus->say(towardsStart ? QStringLiteral("first file") : QStringLiteral("last file"));
        return;
    }
    openFile(target, OpenOrigin::Step);
}

void zpvViewerWin::reload()
{
    if (!pFolder->current().isEmpty())
        openFile(pFolder->current(), OpenOrigin::Reload);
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
    // The toolkit can lose a release: one the X server still reports to a
    // menu's window after the menu has closed never arrives. A move with the
    // button up ends that drag instead of dragging the picture along.
    if (!(event->buttons() & Qt::LeftButton))
        bDragging = false;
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
    if (event->modifiers() & Qt::ControlModifier) {
        zoomAtPointer(event);
        return;
    }
    // One notch is 120 whichever way the wheel is mounted.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    pViewer->zoomBy(static_cast<float>(delta / 3600.0));
    renderBothPanes();
}

void zpvViewerWin::zoomAtPointer(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The pane under the pointer, or the nearer one over the gap between them.
    zpvGLWidget *pane = ui.Image8BWidget;
    if (event->position().x() < (ui.Image10BWidget->geometry().right() + ui.Image8BWidget->geometry().left()) / 2.0)
        pane = ui.Image10BWidget;
    const QPointF inPane = event->position() - QPointF(pane->mapTo(this, QPoint(0, 0)));
    const double ratio = pane->devicePixelRatioF();
    pViewer->zoomAt(static_cast<float>(std::pow(kPointerZoomStep, delta / 120.0)), pane->deviceSize().width(),
                    pane->viewMode(), inPane.x() * ratio, inPane.y() * ratio);
    renderBothPanes();
}

void zpvViewerWin::panByTenth(int nColumns, int nRows)
{
    const QSize pane = ui.Image10BWidget->deviceSize();
    // The view moves over the picture: the picture moves the other way.
    pViewer->panBy(-nColumns * pane.width() / 10, -nRows * pane.height() / 10);
}

void zpvViewerWin::runCommand(ViewerCommand command)
{
    switch (command) {
    case ViewerCommand::ZoomOne:
        pViewer->setZoom(1.0f);
        break;
    case ViewerCommand::Fit:
        pViewer->fitPicture();
        break;
    case ViewerCommand::ZoomIn:
        pViewer->scaleZoom(2.0f);
        break;
    case ViewerCommand::ZoomOut:
        pViewer->scaleZoom(0.5f);
        break;
    case ViewerCommand::PanLeft:
        panByTenth(-1, 0);
        break;
    case ViewerCommand::PanRight:
        panByTenth(1, 0);
        break;
    case ViewerCommand::PanUp:
        panByTenth(0, -1);
        break;
    case ViewerCommand::PanDown:
        panByTenth(0, 1);
        break;
    case ViewerCommand::FullScreen:
        setFullScreen(!isFullScreenMode());
        return;
    case ViewerCommand::Escape:
        if (isOpening())
            cancelOpen();
        else
            setFullScreen(false);
        return;
    case ViewerCommand::NextFile:
    case ViewerCommand::PreviousFile:
    case ViewerCommand::FirstFile:
    case ViewerCommand::LastFile:
        stepThroughFolder(command);
        return;
    case ViewerCommand::Reload:
        reload();
        return;
    }
    renderBothPanes();
}

void zpvViewerWin::setFullScreen(bool bOn)
{
    if (bOn)
        pFullScreen->enter();
    else
        pFullScreen->leave();
}

bool zpvViewerWin::isFullScreenMode() const
{
    return pFullScreen->active();
}

void zpvViewerWin::showKeyboardShortcuts()
{
    QString text = keyHelpTable(QString());
    // Every other command with keys of its own, by its menu text.
    for (const QAction *action : findChildren<QAction *>()) {
        if (inKeyHelpTable(action->objectName()) || action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &sequence : action->shortcuts())
            keys << sequence.toString(QKeySequence::NativeText);
        text += keyHelpLine(keys.join(QStringLiteral(", ")), action->text().remove(QLatin1Char('&')));
    }
    AboutBox box(QStringLiteral("Keyboard Shortcuts"), text, this);
    box.exec();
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
