/*
 * Wires the viewer's window together and passes work between parts that mostly do not know each
 * other. A file name goes to pOpener, which decodes it and comes back through the callbacks of an
 * OpenTarget: storage is prepared, bands are uploaded, and showPicture or tellFailure ends the
 * open. Menu entries, keys and sliders change the state of the one renderer, pViewer, and then
 * call renderBothPanes, which draws both panes and brings the status bar and statistics up to
 * date. Uploads here make the right pane's context current first, and the left pane sees the
 * result because the two contexts share objects. Construction order matters throughout, since many
 * callbacks read members that are filled in later.
 */
#include "zpvViewerWin.h"

#include "AboutBox.h"
#include "AfterFirstFrame.h"
#include "ClosedWindowPointer.h"
#include "DecoderLocation.h"
#include "DevicePointer.h"
#include "DisplayedPictureSave.h"
#include "DisplayControlsMenu.h"
#include "FrameTimes.h"
#include "FramebufferReport.h"
#include "FullScreenMode.h"
#include "ImageInfo.h"
#include "KeyActions.h"
#include "OpenDialogFilters.h"
#include "OpenFailureMessage.h"
#include "PaneExportDialog.h"
#include "PixelInspector.h"
#include "PixelReadoutLabel.h"
#include "QuitOnClose.h"
#include "ReferenceComparison.h"
#include "RegionSelection.h"
#include "TestPatternMenu.h"
#include "StatisticsWindow.h"
#include "StatusFacts.h"
#include "ViewMode.h"
#include "ViewNavigation.h"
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
#include <QStatusBar>
#include <QStringList>
#include <QUrl>

#include <cstdio>

namespace {
const char *const kMessageTitle = "Corvane";
} // namespace

// Delegates with bWithBoxes left at its default of true, so a window made this way reports
// problems in message boxes.
zpvViewerWin::zpvViewerWin(QWidget *parent) : zpvViewerWin(decoderProgramPath(), parent) {}

// The order of the steps carries dependencies: setupUi makes the panes, the renderer comes before
// the inspector and navigation that take its pointer, and the summary label comes before the
// display controls that write to it. Callbacks capture `this` and read the members when called, so
// they may name parts that are made further down, as long as nothing calls them before then.
zpvViewerWin::zpvViewerWin(const QString &decoderPath, QWidget *parent, bool bWithBoxes)
    : QMainWindow(parent), bBoxes(bWithBoxes)
{
    // First of all: the window system readies its driver while the window is built.
    glws::windowSystem();
    // Until a file is opened, the box describes the image the decoding
    // library starts with.
    strImageInfo = startupImageInfoText();
    ui.setupUi(this);
    pScaleDlg = new zpvViewerScaleDlg(this);
    auto *pointer = new DevicePointer(this);
    new ClosedWindowPointer(this);
    new QuitOnClose(this);
    pViewer = new zpvViewer();

    // Under the panes rather than in the status bar: there it has a line of
    // its own, and it stays when full screen hides the bars.
    auto *readout = new PixelReadoutLabel(ui.centralwidget);
    ui.centralLayout->addWidget(readout);
    pInspector = new PixelInspector(ui.Image10BWidget, ui.Image8BWidget, pViewer, readout, this);
    // Navigation takes the inspector as well as the viewer, so it has to follow both. It redraws
    // through the callback, which also refreshes the zoom in the status bar. The region selection
    // is made afterwards and handed over separately.
    pNavigation = std::make_unique<ViewNavigation>(this, ui.Image10BWidget, ui.Image8BWidget, pViewer, pointer,
                                                   pInspector, [this] { renderBothPanes(); });
    pRegion = std::make_unique<RegionSelection>(ui.Image10BWidget, ui.Image8BWidget);
    pNavigation->setRegionSelection(pRegion.get());
    for (zpvGLWidget *pane : {ui.Image10BWidget, ui.Image8BWidget}) {
        noteFrameTimes(pane, pViewer);
        pane->addAction(ui.actionCopy_Pixel_Values);
        // With this policy Qt builds the context menu from the widget's own actions, so the
        // addAction above is what puts the copy entry into it.
        pane->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    // The flag and the entry's text form a pair that toggleViewMode keeps in step: the text names
    // the mode a click leads to, not the one shown now.
    bContinuousView = false;
    ui.actionView_mode->setText("Continuous View");

    // These connections name signals and slots as text, which Qt resolves at run time. A slot that
    // is renamed or given other parameters still compiles, but its menu entry then does nothing
    // except leave a warning in the log.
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
    // Beside "Values on Texels", which draws texels sharp as well.
    auto *sharp = new QAction(QStringLiteral("Sharp Texels"), pInspector);
    sharp->setObjectName(QStringLiteral("actionSharp_Texels"));
    sharp->setCheckable(true);
    const QList<QAction *> inspectorEntries = ui.menuView->actions();
    // Inserts right after "Values on Texels". Should that be the last entry, value() past the end
    // gives a null action, and insertAction with null appends, so the place is still right.
    ui.menuView->insertAction(inspectorEntries.value(inspectorEntries.indexOf(ui.actionTexel_Values) + 1), sharp);
    connect(sharp, &QAction::toggled, this, [this](bool bOn) {
        pViewer->setSharpTexels(bOn);
        renderBothPanes();
    });
    auto *statistics = new QAction(QStringLiteral("Statistics..."), this);
    statistics->setObjectName(QStringLiteral("actionStatistics"));
    ui.menuView->insertAction(ui.menuView->actions().value(ui.menuView->actions().indexOf(ui.actionPane_Levels) + 1),
                              statistics);
    connect(statistics, &QAction::triggered, this, &zpvViewerWin::showStatistics);
    // Next to "Test Image", before the separator that follows it.
    const QList<QAction *> viewEntries = ui.menuView->actions();
    // The entries are read from the menu again because the insertions above have shifted the
    // positions. With "Test Image" at index 4, say, the submenu goes before the entry at index 5.
    const qsizetype testImage = viewEntries.indexOf(ui.actionTest_Image);
    ui.menuView->insertMenu(viewEntries.value(testImage + 1),
                            new TestPatternMenu(this, [this](const TestPattern &pattern) { showPattern(pattern); }));
    pControlsSummary = new QLabel(this);
    pControlsSummary->setObjectName("DisplayControlsSummary");
    statusBar()->addPermanentWidget(pControlsSummary);
    // The callback ends in applyDisplayControls, which writes to pControlsSummary, so the label
    // has to exist before this menu does.
    new DisplayControlsMenu(this, ui.menuView, ui.actionScaleImage,
                            [this](const DisplayControls &controls) { applyDisplayControls(controls); });
    ReferenceComparison::Parts comparison;
    comparison.window = this;
    comparison.viewer = pViewer;
    comparison.contextPane = ui.Image8BWidget;
    comparison.region = pRegion.get();
    comparison.fileMenu = ui.menuFile;
    const QList<QAction *> fileEntries = ui.menuFile->actions();
    // The entry now following "Open Image..." marks the place for the comparison's own file
    // entries. It is looked up before addFileMenuEntries and the later insertions extend the menu.
    comparison.fileBefore = fileEntries.value(fileEntries.indexOf(ui.actionOpen_Image) + 1);
    comparison.viewMenu = ui.menuView;
    comparison.render = [this] { renderBothPanes(); };
    // pStatus and pOpener are still null at this point and are set a few lines further down. The
    // callbacks from here on may therefore run only once the constructor has passed those lines,
    // not while ReferenceComparison is being built.
    comparison.say = [this](const QString &news) { pStatus->say(news); };
    comparison.open = [this](const QString &fileName) { pOpener->openReference(fileName); };
    comparison.openNext = [this](const QString &fileName) { pOpener->openReferenceNext(fileName); };
    comparison.shownFile = [this] { return pOpener->shownFile(); };
    pReference = new ReferenceComparison(std::move(comparison));
    pFullScreen = std::make_unique<FullScreenMode>(this, ui.centralLayout);
    pStatus = std::make_unique<StatusFacts>(ui.statusbar);
    addFileMenuEntries(decoderPath);
    // Each insertion goes directly before Exit and so lands after the earlier ones. The order
    // becomes Open Recent, Watch for Changes, Cancel Open, separator, Export Panes, Save Displayed
    // Picture; moving a call moves its entry.
    ui.menuFile->insertSeparator(ui.actionExit);
    auto *exportPanesEntry = new QAction(QStringLiteral("Export Panes..."), this);
    exportPanesEntry->setObjectName(QStringLiteral("actionExport_Panes"));
    ui.menuFile->insertAction(ui.actionExit, exportPanesEntry);
    connect(exportPanesEntry, &QAction::triggered, this,
            [this] {
                // An empty answer means there is nothing to report, and the status bar then keeps
                // the text it has.
                if (const QString said = exportPanesByDialog(this, ui.Image10BWidget, ui.Image8BWidget);
                    !said.isEmpty())
                    pStatus->say(said);
            });
    auto *saveDisplayed = new QAction(QStringLiteral("Save Displayed Picture..."), this);
    saveDisplayed->setObjectName(QStringLiteral("actionSave_Displayed_Picture"));
    ui.menuFile->insertAction(ui.actionExit, saveDisplayed);
    connect(saveDisplayed, &QAction::triggered, this, [this] {
        if (const QString said = saveDisplayedPictureByDialog(this, ui.Image8BWidget, pViewer); !said.isEmpty())
            pStatus->say(said);
    });
    addKeyActions(this, ui.menuFile, ui.actionExit, ui.menuView,
                  [this](ViewerCommand command) { runCommand(command); });
    auto *shortcuts = new QAction(QStringLiteral("Keyboard Shortcuts"), this);
    shortcuts->setObjectName(QStringLiteral("actionKeyboard_Shortcuts"));
    ui.menuHelp->addAction(shortcuts);
    connect(shortcuts, &QAction::triggered, this, &zpvViewerWin::showKeyboardShortcuts);
    // The panes' GL comes last: until the driver the window system readies
    // meanwhile is loaded, it would only wait for it.
    QStringList emptyPanes;
    // Asks for a 10 bit visual first and falls back to 8 bits, so the left pane counts as empty
    // only if both attempts fail. The first failure alone is reported just where boxes are
    // allowed.
    if (!ui.Image10BWidget->initialize(pViewer, true)) {
        if (bBoxes)
            QMessageBox::critical(this, kMessageTitle, "Could not get a 10 Bit visual!", QMessageBox::Ok,
                                  QMessageBox::NoButton);
        if (!ui.Image10BWidget->initialize(pViewer, false))
            emptyPanes << QStringLiteral("Could not get an 8 Bit visual for the left pane either: it stays empty.");
    }
    // The left pane's context is passed in here and sharing is requested below, because pictures
    // are uploaded with the right pane's context current and the left pane has to draw the same
    // texture.
    if (!ui.Image8BWidget->initialize(pViewer, false, ui.Image10BWidget->renderingContext))
        emptyPanes << QStringLiteral("Could not get an 8 Bit visual for the right pane: it stays empty.");
    // Sharing is attempted in any case, but its failure is reported only if both panes got a
    // visual. Otherwise it would merely follow from the problem already in the list.
    if (!ui.Image10BWidget->shareLists(ui.Image8BWidget->renderingContext) && emptyPanes.isEmpty())
        emptyPanes << QStringLiteral("The two panes could not share the picture: the left pane stays empty.");
    // A pane that cannot draw is said so before the window opens, never left
    // to be taken for a black picture.
    if (!emptyPanes.isEmpty() && !bBoxes)
        std::fprintf(stderr, "corvane: %s\n", emptyPanes.join(QLatin1Char(' ')).toLocal8Bit().constData());
    else if (!emptyPanes.isEmpty())
        QMessageBox::critical(this, kMessageTitle, emptyPanes.join(QLatin1Char('\n')), QMessageBox::Ok,
                              QMessageBox::NoButton);
    noteStartupStage("panes");

    // Without this Qt delivers no drag events to the window, and dragEnterEvent and dropEvent
    // would not be called.
    setAcceptDrops(true);

    // The shader compiler and a decoder loading its libraries would each hold
    // up the grey quad; until the first picture neither is needed, and
    // either is got ready on demand if a file comes first.
    afterFirstFrame(ui.Image10BWidget, ui.Image8BWidget, this, [this] {
        // From now on prepareStorage builds the program itself. If an open began earlier, its
        // prepareStorage call may have come while the flag was still false and skipped that step,
        // so it is made up for here when bOpening is set.
        bFirstFrameShown = true;
        // A file the command line gave is being decoded by now.
        if (bOpening)
            prepareProgram();
        pOpener->prepareDecoder(pViewer->maxTextureSize());
    });
}

// An empty window holds no compiled program: the compiler's code and data
// are the largest part of what it would keep resident. The first open builds
// it once the decoder has noted the picture's size, while it decodes.
void zpvViewerWin::prepareProgram()
{
    // Building the program needs a current GL context. If the right pane cannot provide one, the
    // step is left out.
    if (ui.Image8BWidget->makeCurrent())
        pViewer->prepareProgram();
}

// The panes are destroyed after this body, and they never draw while being
// destroyed, so the renderer can go first.
zpvViewerWin::~zpvViewerWin()
{
    // The wait cursor is the application's, and outlives a window closed
    // during an open.
    setOpening(false);
    delete pViewer;
    pViewer = nullptr;
}

// The common way to redraw: callers change the viewer's state first and then come here. Drawing
// goes through the inspector rather than straight to the panes, and the zoom is read afterwards so
// that the status bar shows the value in force. The statistics window follows only once it has
// been made.
void zpvViewerWin::renderBothPanes()
{
    pInspector->renderPanes();
    pStatus->showZoom(pViewer->zoom());
    if (pStatistics)
        pStatistics->follow();
}

// Made when first asked for: its fonts and icons would hold up the first frame.
void zpvViewerWin::showStatistics()
{
    // Made once and kept: a later choice of the entry shows the same window again. Until then the
    // null pointer tells renderBothPanes that there is nothing to update.
    if (!pStatistics)
        pStatistics = new StatisticsWindow(ui.Image10BWidget, ui.Image8BWidget, pViewer, pRegion.get(), this);
    pStatistics->show();
}

void zpvViewerWin::openFileDialogue()
{
    // Qt expects several name filters in one string separated by ";;". The same list, reduced to
    // its patterns, is given to the opener in addFileMenuEntries, so the dialog and the opener
    // work from one set of file types.
    openImage(QFileDialog::getOpenFileName(this, tr("Open Image"), QStringLiteral("/"),
                                           openDialogFilters().join(";;"), nullptr));
}

void zpvViewerWin::openImage(const QString &fileName)
{
    // Nothing is returned here: the outcome arrives through the opener's callbacks, as a picture
    // in showPicture or a reason in tellFailure.
    pOpener->open(fileName);
}

void zpvViewerWin::openStartedImage(const QString &fileName, std::unique_ptr<RunningDecode> running)
{
    pOpener->open(fileName, std::move(running));
}

// With three files the whole list is handed over before the first is opened, so the opener already
// knows the sequence when that open begins. A single file is opened without a list. With no files
// nothing is opened, and `running` is destroyed on return.
void zpvViewerWin::openGivenImages(const QStringList &files, std::unique_ptr<RunningDecode> running)
{
    if (files.size() > 1)
        pOpener->giveFiles(files);
    if (!files.isEmpty())
        pOpener->open(files.first(), std::move(running));
}

bool zpvViewerWin::isOpening() const
{
    return pOpener->opening();
}

void zpvViewerWin::cancelOpen()
{
    pOpener->cancel();
}

QString zpvViewerWin::currentFile() const
{
    return pOpener->currentFile();
}

// Fills an OpenTarget, the set of callbacks through which the opener acts on the window, then
// makes the opener and its menu entries. Setting pOpener and pCancelOpen here is what lets the
// open functions and setOpening work, so this must run before any file is opened.
void zpvViewerWin::addFileMenuEntries(const QString &decoderPath)
{
    auto *recentMenu = new QMenu(QStringLiteral("Open Recent"), this);
    recentMenu->setObjectName(QStringLiteral("menuOpen_Recent"));
    OpenTarget target;
    target.canShow = [this](const ImageShape &shape) {
        return pViewer->canHold(shape.width, shape.height, shape.format, shape.type);
    };
    // Called with the picture's size so that its storage exists before the pixels come. A
    // reference gets storage of its own, which leaves the shown picture's alone. Without a current
    // context nothing is prepared.
    target.prepareStorage = [this](int nWidth, int nHeight, bool bReference) {
        if (!ui.Image8BWidget->makeCurrent())
            return;
        if (bReference)
            pViewer->prepareReferenceStorage(nWidth, nHeight);
        else
            pViewer->prepareStorage(nWidth, nHeight);
        if (bFirstFrameShown)
            pViewer->prepareProgram();
    };
    // False tells the opener that the band did not reach the texture, either because the context
    // could not be made current or because the viewer refused the rows.
    target.uploadBand = [this](const PixelBand &band, bool bReference) {
        return ui.Image8BWidget->makeCurrent()
            && pViewer->fillPreparedRows(bReference, band.width, band.firstRow, band.rows, band.pixels);
    };
    // Storage made for a picture that will not come goes at once, not with
    // the next picture.
    target.dropPreparedStorage = [this] {
        if (ui.Image8BWidget->makeCurrent())
            pViewer->dropPreparedStorage();
    };
    target.showPicture = [this](const QString &fileName, DecodedImage &image, bool bKeepView) {
        return showPicture(fileName, image, bKeepView);
    };
    target.showReference = [this](const QString &fileName, DecodedImage &image) {
        return pReference->showReference(fileName, image);
    };
    target.showPlace = [this](int nIndex, int nCount, bool bGiven) { pStatus->showPlace(nIndex, nCount, bGiven); };
    target.tellFailure = [this](const QString &fileName, const OpenFailure &failure, bool bQuietly) {
        tellFailure(fileName, failure, bQuietly);
    };
    target.say = [this](const QString &news) { pStatus->say(news); };
    target.setOpening = [this](bool bOn) { setOpening(bOn); };
    auto *watch = new QAction(QStringLiteral("Watch for Changes"), this);
    watch->setObjectName(QStringLiteral("actionWatch_for_Changes"));
    // The target is moved from and must not be used after this line. The recent menu and the watch
    // entry are passed in, which is why they are made first.
    pOpener = new ImageOpener(decoderPath, filterPatterns(openDialogFilters()), std::move(target), recentMenu, watch, this);
    pCancelOpen = new QAction(QStringLiteral("Cancel Open"), this);
    pCancelOpen->setObjectName(QStringLiteral("actionCancel_Open"));
    // Disabled until setOpening reports a decoder at work, and again as soon as it ends.
    pCancelOpen->setEnabled(false);
    connect(pCancelOpen, &QAction::triggered, this, &zpvViewerWin::cancelOpen);
    ui.menuFile->insertMenu(ui.actionExit, recentMenu);
    ui.menuFile->insertAction(ui.actionExit, watch);
    ui.menuFile->insertAction(ui.actionExit, pCancelOpen);
}

void zpvViewerWin::setOpening(bool bOn)
{
    // Override cursors form a stack in Qt, so each set needs exactly one restore. Without this
    // return, two calls with true and one with false would leave the wait cursor on, and a false
    // with no open under way would take off a cursor set by someone else.
    if (bOn == bOpening)
        return;
    bOpening = bOn;
    if (bOn)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    pCancelOpen->setEnabled(bOn);
    // Listeners run last, when isOpening's surroundings, the cursor and the menu entry, already
    // agree with bOn. A listener must not add another one from inside its call, since growing the
    // vector would invalidate this loop.
    for (const auto &listener : openingListeners)
        listener(bOn);
}

// Puts a decoded picture on screen and returns false if it could not be uploaded. In that case the
// image information, the status bar and the inspector still describe the picture before it.
bool zpvViewerWin::showPicture(const QString &fileName, DecodedImage &image, bool bKeepView)
{
    const PixelUpload &upload = image.upload();
    // A reload of a picture of the same size keeps the place the user looks at.
    const bool bKeep = bKeepView && pViewer->hasImage() && pViewer->textureWidth() == upload.width
                    && pViewer->textureHeight() == upload.height;
    // Zoom and pan, like the size comparison above, are read before setImage replaces the picture
    // they belong to. A reload from 4000 x 3000 to the same size gets them back; one that comes
    // back as 2000 x 1500 starts like a new picture.
    const float fZoom = pViewer->zoom();
    const float fPanX = pViewer->panX();
    const float fPanY = pViewer->panY();
    if (!ui.Image8BWidget->makeCurrent()
        || !pViewer->setImage(upload.width, upload.height, upload.pixels, upload.format, upload.type))
        return false;
    // The inspector is told the type the picture was stored with, which need not be the type of
    // the uploaded pixels.
    pInspector->setSourceType(image.shownType());
    if (bKeep)
        pViewer->restoreView(fZoom, fPanX, fPanY);
    else if (eStartZoom == StartZoom::One)
        pViewer->setZoom(1.0f);
    // Taken from the image before its memory is released below. From there on the size is asked of
    // the viewer, not of `upload`, which belongs to the image.
    strImageInfo = imageInfoText(static_cast<int>(image.shownFormat()), static_cast<int>(image.shownType()));
    // The texture has its own copy: the decoder's pages go while the panes draw.
    image.releaseInBackground();
    pStatus->clearNews();
    // The information text has one fact a line for the message box; the status bar has a single
    // line, so "a\nb" becomes "a, b".
    pStatus->showFile(fileName, pViewer->textureWidth(), pViewer->textureHeight(),
                      QString::fromStdString(strImageInfo).replace(QLatin1Char('\n'), QLatin1String(", ")));
    pReference->showSummary();
    renderBothPanes();
    return true;
}

void zpvViewerWin::openReference(const QString &fileName)
{
    pReference->openReference(fileName);
}

void zpvViewerWin::openReferenceNext(const QString &fileName, CompareMode mode)
{
    pReference->openReferenceNext(fileName, mode);
}

void zpvViewerWin::setCompareMode(CompareMode mode)
{
    pReference->setCompareMode(mode);
}

void zpvViewerWin::tellFailure(const QString &fileName, const OpenFailure &failure, bool bQuietly)
{
    // The failure is copied because it arrives const and the texture limit has to be filled in
    // from the viewer, so that the message can name it.
    OpenFailure told = failure;
    told.maxTextureSize = pViewer->maxTextureSize();
    // Quiet is checked first and so wins over both other ways: the reason goes to the status bar
    // with the bare file name, and nothing waits for an answer. Otherwise bBoxes decides between
    // standard error and a box that blocks until it is closed.
    if (bQuietly) {
        pStatus->say(QFileInfo(fileName).fileName() + QStringLiteral(": ") + openFailureReason(told));
        return;
    }
    if (!bBoxes) {
        std::fprintf(stderr, "corvane: %s\n", openFailureMessage(fileName, told).toLocal8Bit().constData());
        return;
    }
    // Plain text: a file name is no markup.
    QMessageBox box(QMessageBox::Warning, kMessageTitle, openFailureMessage(fileName, told), QMessageBox::Ok, this);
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
    pOpener->pictureReplaced();
    pViewer->loadTestImage();
    pInspector->setSourceType(GL_FLOAT);
    renderBothPanes();
}

// Renders the pattern in memory, uploads it and only then tells the opener that its picture has
// been replaced. If the pixels could not be made or the viewer refuses the size, the picture shown
// before stays and a box names the size. Four half floats take 8 bytes a pixel, so 4096 x 4096
// needs 128 MiB.
void zpvViewerWin::showPattern(const TestPattern &pattern)
{
    const PatternPixels pixels = renderPattern(pattern);
    const bool bShown = pixels.rgba && ui.Image8BWidget->makeCurrent()
                     && pViewer->setImage(pixels.width, pixels.height, pixels.rgba.get(), GL_RGBA, GL_HALF_FLOAT);
    if (!bShown) {
        QMessageBox::warning(this, kMessageTitle,
                             QString("The pattern of %1 x %2 pixels is too large to show here.")
                                 .arg(pattern.ramp.width)
                                 .arg(pattern.ramp.height));
        return;
    }
    pOpener->pictureReplaced();
    pInspector->setSourceType(GL_HALF_FLOAT);
    if (eStartZoom == StartZoom::One)
        pViewer->setZoom(1.0f);
    strImageInfo = patternDescription(pattern);
    renderBothPanes();
}

// Switches between the whole picture in each pane and one picture spread over both, its left half
// in the left pane. From the start state the first call sets the halves and the text "Dual View";
// the second restores the whole view and "Continuous View". Both panes must change together, or a
// half would stand beside a whole.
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
    // Makes the application's event loop return 0. It does not go through closing the window.
    QCoreApplication::exit(0);
}

void zpvViewerWin::showScaleDlg()
{
    pScaleDlg->setVisible(true);
}

// The scale dialog connects to this slot by its text signature, so the name and both float
// parameters must stay as they are. It uses pViewer, which is null until the constructor has made
// the renderer after the dialog.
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

// This and the next three handlers hand the event to the navigation and do not call QMainWindow's
// own versions, so accepting or ignoring it is the navigation's decision.
void zpvViewerWin::mousePressEvent(QMouseEvent *event)
{
    pNavigation->mousePressEvent(event);
}

void zpvViewerWin::mouseReleaseEvent(QMouseEvent *event)
{
    pNavigation->mouseReleaseEvent(event);
}

void zpvViewerWin::mouseMoveEvent(QMouseEvent *event)
{
    pNavigation->mouseMoveEvent(event);
}

void zpvViewerWin::wheelEvent(QWheelEvent *event)
{
    pNavigation->wheelEvent(event);
}

// The navigation is offered each command first and returns true for those it has dealt with. The
// rest are handled here, and a command neither side knows is ignored.
void zpvViewerWin::runCommand(ViewerCommand command)
{
    if (pNavigation->runCommand(command))
        return;
    switch (command) {
    case ViewerCommand::FullScreen:
        setFullScreen(!isFullScreenMode());
        break;
    case ViewerCommand::Escape:
        // Each press undoes one thing, the most urgent first. With a file being opened, a region
        // marked and full screen on, the first press cancels the open, the next clears the region
        // and the third leaves full screen. clear() returns whether there was a region, which
        // decides if the press is used up.
        if (isOpening())
            cancelOpen();
        else if (pRegion->clear())
            renderBothPanes();
        else
            setFullScreen(false);
        break;
    case ViewerCommand::NextFile:
        // The file steps and the reload need no redraw here: the new picture is drawn by
        // showPicture when it has been decoded.
        pOpener->step(FolderListing::Step::Next);
        break;
    case ViewerCommand::PreviousFile:
        pOpener->step(FolderListing::Step::Previous);
        break;
    case ViewerCommand::FirstFile:
        pOpener->step(FolderListing::Step::First);
        break;
    case ViewerCommand::LastFile:
        pOpener->step(FolderListing::Step::Last);
        break;
    case ViewerCommand::Reload:
        pOpener->reload();
        break;
    default:
        break;
    }
}

// Escape calls this with false even when the window is not in full screen, so leave() has to put
// up with being called then.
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
        // Entries are recognised by object name, which is why actions made in code are given one.
        // An action whose name no longer matches the table would be listed a second time here.
        if (inKeyHelpTable(action->objectName()) || action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &sequence : action->shortcuts())
            keys << sequence.toString(QKeySequence::NativeText);
        // The ampersand marks the mnemonic letter in a menu text, so "&Open" is listed as "Open".
        // Several key sequences share one line, separated by commas.
        text += keyHelpLine(keys.join(QStringLiteral(", ")), action->text().remove(QLatin1Char('&')));
    }
    AboutBox box(QStringLiteral("Keyboard Shortcuts"), text, this);
    box.exec();
}

QString zpvViewerWin::aboutText() const
{
    // The facts are asked of the panes on each call, so the text describes the surfaces as they
    // are now. The version macro has to be a string literal, because it is joined to the title at
    // compile time.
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
    // Missing drag data counts as no URLs. Of several dropped files only the first is looked at,
    // and a web address gives an empty name, which both drag handlers take as a refusal.
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
} // namespace

void zpvViewerWin::dragEnterEvent(QDragEnterEvent *event)
{
    // Decided on entry, so that the pointer shows at once whether a drop is possible; after an
    // ignored entry Qt sends no drop.
    if (droppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void zpvViewerWin::dropEvent(QDropEvent *event)
{
    const QString fileName = droppedFile(event->mimeData());
    // The drop event brings its own data, so the name is taken and checked afresh instead of being
    // remembered from the entry.
    if (fileName.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openImage(fileName);
}
