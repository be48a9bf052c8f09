#pragma once

#include "PixelReadoutText.h"

#include <QObject>
#include <QPoint>

class QLabel;
class zpvGLWidget;
class zpvViewer;

// The pixel inspector of the two panes: follows the pointer over them, has
// each pane read back its own codes for the texel under the pointer as it
// draws, and shows what it read under the panes. It also copies that
// reading, turns the codes on texels on and off, and reports the levels
// each pane shows.
class PixelInspector : public QObject {
    Q_OBJECT

public:
    PixelInspector(zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer, QLabel *label, QWidget *parent);

    // The pointer is at `global`, in device pixels of the screen. Over a
    // pane it becomes the position the readout follows; elsewhere the last
    // position over a pane stays. true when the texel under it changed.
    bool pointerAt(QPoint global);
    // Draws both panes, left then right, each reading its codes for the texel
    // under the pointer, and shows the reading.
    void renderPanes();
    // The kind of samples the file holds (a GL type enumerant), for its codes.
    void setSourceType(unsigned type) { reading.sourceType = type; }
    const PixelReading &currentReading() const { return reading; }
    // The texel the pointer was over last, if it was over the picture.
    std::optional<TexelPosition> texelUnderPointer() const;

public slots:
    void copyPixelValues();
    void showTexelValues(bool bShown);
    void showPaneLevels();

private:
    void aimProbes();
    void takeReadings();

    zpvGLWidget *pLeft;
    zpvGLWidget *pRight;
    zpvViewer *pViewer;
    QLabel *pLabel;
    zpvGLWidget *pPane = nullptr;  // the pane the pointer was over last
    PanePixel pixel;               // where on it, in device pixels
    PixelReading reading;
};
