#pragma once

#include "OpenFailureMessage.h"
#include "TestPattern.h"
#include "ui_MainWindow.h"

#include <QMainWindow>

#include <memory>
#include <string>

class DevicePointer;
class PixelInspector;
class DisplayControlsMenu;
class QLabel;
struct DisplayControls;
class WarmDecoder;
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
    // Shows a test pattern in both panes, fitted and centred, as a file.
    void showPattern(const TestPattern &pattern);
    // The text "Image Information..." shows for the last file opened.
    const std::string &imageInformation() const { return strImageInfo; }

public slots:
    void openFileDialogue();
    void showImageInfo();
    void showTestImage();
    void toggleViewMode();
    void exitApp();
    void showScaleDlg();
    void updateScale(float fScale, float fThreshold);
    void showAbout();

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
    void showOpenFailure(const QString &fileName, OpenFailure failure);

    Ui::MainWindow ui;
    zpvViewerScaleDlg *pScaleDlg = nullptr;
    zpvViewer *pViewer = nullptr;
    DevicePointer *pPointer = nullptr;
    PixelInspector *pInspector = nullptr;
    // Names the display controls that are on, so that nobody judges a
    // transformed picture by mistake.
    QLabel *pControlsSummary = nullptr;
    std::unique_ptr<WarmDecoder> pDecoder;
    std::string strImageInfo;
    // Where the last left press, release or handled move was, in device
    // pixels of the screen: the picture moves in device pixels, so in those
    // it follows the pointer exactly.
    int nLastX = 0;
    int nLastY = 0;
    bool bDragging = false;
    bool bContinuousView = false;
    bool bDecoding = false;
};
