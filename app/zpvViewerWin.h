#pragma once

#include "CommandLineOptions.h"
#include "OpenFailureMessage.h"
#include "TestPattern.h"
#include "ViewerKeys.h"
#include "ui_MainWindow.h"

#include <QMainWindow>

#include <memory>
#include <string>

class BackgroundOpen;
class DecodedImage;
class DevicePointer;
class PixelInspector;
class DisplayControlsMenu;
class QLabel;
struct DisplayControls;
class FileWatch;
class FolderListing;
class RecentFiles;
class FullScreenMode;
class StatusFacts;
class WarmDecoder;
class RunningDecode;
class zpvViewer;
class zpvViewerScaleDlg;

// The main window: joins the two panes, the shared renderer, image loading
// and the scale dialog; every command ends by redrawing both panes.
class zpvViewerWin : public QMainWindow {
    Q_OBJECT

public:
    explicit zpvViewerWin(QWidget *parent = nullptr);
    ~zpvViewerWin() override;

    zpvViewer *viewer() const { return pViewer; }
    // The "About ..." text, built from what both panes really got.
    QString aboutText() const;
    // Opens a file the way "Open Image..." does, and says why if it cannot.
    void openImage(const QString &fileName);
    // The same for a decode of `fileName` started before the window was,
    // which `running` carries on.
    void openStartedImage(const QString &fileName, std::unique_ptr<RunningDecode> running);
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
    // Stops the decoder at work, keeping the picture.
    void cancelOpen();
    // The file shown now, or tried last while stepping through its folder.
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
    void applyDisplayControls(const DisplayControls &controls);
    // Where an open came from decides how a failure is told and what
    // happens to the view.
    enum class OpenOrigin { User, Step, Reload, Watched };
    void openFile(const QString &fileName, OpenOrigin origin, std::unique_ptr<RunningDecode> started = {});
    void openEnded(DecodeOutcome outcome, DecodedImage &image);
    void dropPreparedStorage();
    void showOpenProgress(double fDone);
    void showDecoded(const QString &fileName, OpenOrigin origin, DecodedImage &image);
    void showOpenFailure(const QString &fileName, OpenOrigin origin, OpenFailure failure);
    void stepThroughFolder(ViewerCommand command);
    void reload();
    void addFileMenuEntries();
    void zoomAtPointer(QWheelEvent *event);
    void panByTenth(int nColumns, int nRows);

    Ui::MainWindow ui;
    zpvViewerScaleDlg *pScaleDlg = nullptr;
    zpvViewer *pViewer = nullptr;
    DevicePointer *pPointer = nullptr;
    PixelInspector *pInspector = nullptr;
    // Names the display controls that are on, so that nobody judges a
    // transformed picture by mistake.
    QLabel *pControlsSummary = nullptr;
    std::unique_ptr<WarmDecoder> pDecoder;
    std::unique_ptr<FullScreenMode> pFullScreen;
    std::unique_ptr<StatusFacts> pStatus;
    std::unique_ptr<FolderListing> pFolder;
    RecentFiles *pRecent = nullptr;
    FileWatch *pWatch = nullptr;
    BackgroundOpen *pOpen = nullptr;
    QAction *pCancelOpen = nullptr;
    // The open under way: its file, where it came from, and the picture's
    // size should the renderer turn it down.
    QString strOpening;
    OpenOrigin eOpening = OpenOrigin::User;
    ImageShape openingShape;
    StartZoom eStartZoom = StartZoom::Fit;
    std::string strImageInfo;
    // Where the last left press, release or handled move was, in device
    // pixels of the screen: the picture moves in device pixels, so in those
    // it follows the pointer exactly.
    int nLastX = 0;
    int nLastY = 0;
    bool bDragging = false;
    bool bContinuousView = false;
};
