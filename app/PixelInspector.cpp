#include "PixelInspector.h"

#include "LevelCount.h"
#include "PaneLevelsDlg.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

namespace {

PlacedTexture placedIn(const zpvViewer *viewer, const zpvGLWidget *pane)
{
    return viewer->placedIn(pane->deviceSize().width(), pane->viewMode());
}

// Where `pane`'s top-left corner lies on the screen, in device pixels.
QPoint deviceOrigin(const zpvGLWidget *pane)
{
    return (QPointF(pane->mapToGlobal(QPoint(0, 0))) * pane->devicePixelRatioF()).toPoint();
}

} // namespace

PixelInspector::PixelInspector(zpvGLWidget *left, zpvGLWidget *right, zpvViewer *viewer, QLabel *label,
                               QWidget *parent)
    : QObject(parent), pLeft(left), pRight(right), pViewer(viewer), pLabel(label)
{
    // Moves without a button reach the window only through widgets that
    // track the mouse; the panes pass theirs on to it.
    for (QWidget *w = left; w; w = w->parentWidget())
        w->setMouseTracking(true);
    right->setMouseTracking(true);
}

bool PixelInspector::pointerAt(QPoint global)
{
    for (zpvGLWidget *pane : {pLeft, pRight}) {
        const QPoint local = global - deviceOrigin(pane);
        const QSize size = pane->deviceSize();
        if (local.x() < 0 || local.y() < 0 || local.x() >= size.width() || local.y() >= size.height())
            continue;
        const std::optional<TexelPosition> before = reading.bOverPane ? reading.texel : std::nullopt;
        const bool bWasOver = reading.bOverPane;
        pPane = pane;
        pixel = {local.x(), local.y()};
        reading.bOverPane = true;
        return !bWasOver || texelUnderPointer() != before;
    }
    return false;
}

std::optional<TexelPosition> PixelInspector::texelUnderPointer() const
{
    if (!pPane)
        return std::nullopt;
    return texelAtPixel(placedIn(pViewer, pPane), pixel);
}

void PixelInspector::renderPanes()
{
    aimProbes();
    pLeft->render();
    pRight->render();
    takeReadings();
}

// Each pane reads at the pixel that shows the texel in it: the same place
// in both panes of the dual view, in one pane only of the continuous view.
void PixelInspector::aimProbes()
{
    reading.texel = texelUnderPointer();
    for (zpvGLWidget *pane : {pLeft, pRight}) {
        if (reading.texel)
            pane->setProbe(pixelShowingTexel(placedIn(pViewer, pane), *reading.texel));
        else
            pane->setProbe(std::nullopt);
    }
}

void PixelInspector::takeReadings()
{
    reading.left = pLeft->probed();
    reading.right = pRight->probed();
    reading.file.reset();
    std::array<float, 4> value{};
    // The texture is shared: either pane's context reads it.
    if (reading.texel && (pRight->makeCurrent() || pLeft->makeCurrent()) && pViewer->readTexel(*reading.texel, value))
        reading.file = value;
    reading.reference.reset();
    reading.compareMode = pViewer->compareMode();
    if (reading.file && pViewer->readReferenceTexel(*reading.texel, value))
        reading.reference = value;
    pLabel->setText(readoutText(reading));
}

void PixelInspector::copyPixelValues()
{
    const QString text = pixelValuesText(reading);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void PixelInspector::showTexelValues(bool bShown)
{
    pViewer->setTexelValues(bShown);
    renderPanes();
}

void PixelInspector::showPaneLevels()
{
    const PaneLevels left = countLevels(pLeft->readPicture());
    const PaneLevels right = countLevels(pRight->readPicture());
    PaneLevelsDlg dialog(paneLevelsText(left, right), qobject_cast<QWidget *>(parent()));
    dialog.exec();
}
