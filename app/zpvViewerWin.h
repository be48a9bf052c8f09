#pragma once

#include "CommandLineOptions.h"
#include "CompareMode.h"
#include "ImageOpener.h"
#include "TestPattern.h"
#include "ViewerKeys.h"
#include "ui_MainWindow.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DevicePointer;
class ImageOpener;
class PixelInspector;
class ReferenceComparison;
class RegionSelection;
class StatisticsWindow;
class DisplayControlsMenu;
class QLabel;
struct DisplayControls;
class FullScreenMode;
class StatusFacts;
class RunningDecode;
class ViewNavigation;
class zpvViewer;
class zpvViewerScaleDlg;

// The main window: joins the two panes, the shared renderer, the opening of
// files and the scale dialog; every command ends by redrawing both panes.
class zpvViewerWin : public QMainWindow {
    Q_OBJECT

public:
    explicit zpvViewerWin(QWidget *parent = nullptr);
    // With the decoder program at `decoderPath` instead of the one installed
    // beside the viewer; without `bBoxes`, for a command line that must not
    // wait for a person, problems go to standard error instead of a box.
    zpvViewerWin(const QString &decoderPath, QWidget *parent, bool bBoxes = true);
    ~zpvViewerWin() override;

    zpvViewer *viewer() const { return pViewer; }
    // The "About ..." text, built from what both panes really got.
    QString aboutText() const;
    // Opens a file the way "Open Image..." does, and says why if it cannot.
    void openImage(const QString &fileName);
    // The same for a decode of `fileName` started before the window was,
    // which `running` carries on.
    void openStartedImage(const QString &fileName, std::unique_ptr<RunningDecode> running);
    // The files the command line gave: the first is opened, and the file
    // steps go through them in their order.
    void openGivenImages(const QStringList &files, std::unique_ptr<RunningDecode> running);
    // Opens the picture the shown one is compared with, the way "Open
    // Reference..." does; or, as the command line asks, once the open under
    // way has ended, to be shown in `mode` when it has come.
    void openReference(const QString &fileName);
    void openReferenceNext(const QString &fileName, CompareMode mode);
    // What both panes draw of the picture and its reference; nothing but the
    // picture while there is no reference, which the status bar says.
    void setCompareMode(CompareMode mode);
    // Shows a test pattern in both panes, fitted and centred, as a file.
    void showPattern(const TestPattern &pattern);
    // The text "Image Information..." shows for the last file opened.
    const std::string &imageInformation() const { return strImageInfo; }
    // The zoom every new picture starts at.
    void setStartZoom(StartZoom zoom) { eStartZoom = zoom; }
    void setFullScreen(bool bOn);
    bool isFullScreenMode() const;
    void runCommand(ViewerCommand command);
    // Whether a file's decoder is at work.
    bool isOpening() const;
    // `listener` is told from now on each time a decoder starts or ends its
    // work; once it has ended, the picture is shown before the event loop
    // runs again.
    void addOpeningListener(std::function<void(bool bOpening)> listener)
    {
        openingListeners.push_back(std::move(listener));
    }
    // Stops the decoder at work, keeping the picture.
    void cancelOpen();
    // The file steps go on from: the one being opened, else the one shown
    // or tried last while stepping.
    QString currentFile() const;

public slots:
    void openFileDialogue();
    void showImageInfo();
    void showTestImage();
    void toggleViewMode();
    void exitApp();
    void showScaleDlg();
    void updateScale(float fScale, float fThreshold);
    void showAbout();
    void showKeyboardShortcuts();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void renderBothPanes();
    void showStatistics();
    void prepareProgram();
    void applyDisplayControls(const DisplayControls &controls);
    void addFileMenuEntries(const QString &decoderPath);
    bool showPicture(const QString &fileName, DecodedImage &image, bool bKeepView);
    void tellFailure(const QString &fileName, const OpenFailure &failure, bool bQuietly);
    void setOpening(bool bOpening);

    Ui::MainWindow ui;
    zpvViewerScaleDlg *pScaleDlg = nullptr;
    zpvViewer *pViewer = nullptr;
    PixelInspector *pInspector = nullptr;
    // Names the display controls that are on, so that nobody judges a
    // transformed picture by mistake.
    QLabel *pControlsSummary = nullptr;
    std::unique_ptr<FullScreenMode> pFullScreen;
    std::unique_ptr<StatusFacts> pStatus;
    std::unique_ptr<ViewNavigation> pNavigation;
    std::unique_ptr<RegionSelection> pRegion;
    // Null until View > Statistics... is first chosen.
    ReferenceComparison *pReference = nullptr;
    StatisticsWindow *pStatistics = nullptr;
    ImageOpener *pOpener = nullptr;
    QAction *pCancelOpen = nullptr;
    bool bOpening = false;
    bool bFirstFrameShown = false;
    StartZoom eStartZoom = StartZoom::Fit;
    std::string strImageInfo;
    bool bContinuousView = false;
    bool bBoxes = true;
    std::vector<std::function<void(bool)>> openingListeners;
};
