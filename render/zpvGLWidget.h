#pragma once

#include "FramebufferReport.h"
#include "GlWindowSystem.h"
#include "PaneCode.h"
#include "PictureTexel.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class zpvViewer;

// A pane with its own GL context on a framebuffer of a chosen depth. It draws
// nothing itself: the shared renderer draws, the pane only makes its context
// current first and swaps afterwards. Mouse and wheel events pass through to
// the parent.
class zpvGLWidget : public QWidget {
public:
    explicit zpvGLWidget(QWidget *parent = nullptr);
    ~zpvGLWidget() override;

    // false when the pane got no context it can draw with (no config of
    // the depth asked for, or the driver gave no context), or no renderer.
    // With `shareWith`, the context is made sharing its objects from the
    // start where the driver allows; otherwise, or where it does not, alone.
    bool initialize(zpvViewer *renderer, bool want10Bit, glws::Context *shareWith = nullptr);
    // Makes this pane's context share the objects of `other`. false when
    // either pane has no context; false too, and the pane stops drawing
    // through the renderer, when both have one but the driver will not let
    // them share.
    bool shareLists(glws::Context *other);
    void setViewMode(int mode);
    void render();

    glws::Context *renderingContext = nullptr;

    // What was asked for and what this pane really got, for diagnostics.
    int bitsPerChannel() const { return nBitsPerChannel; }
    int viewMode() const { return nViewMode; }
    bool hasRenderer() const { return pViewer != nullptr; }
    glws::Drawable *drawable() const { return pDrawable; }
    // The pane's size in device pixels, the size its native window really
    // has; the GL window, the viewport and the zoom all work in it.
    QSize deviceSize() const;
    // Makes this pane's context current; false when it has none.
    bool makeCurrent();
    // What this pane first asked for and what it really draws into.
    SurfaceFacts facts();

    // A pixel whose codes every draw of this pane reads back, right after the
    // picture and before anything is drawn over it; none to read nothing.
    void setProbe(std::optional<PanePixel> pixel) { probe = pixel; }
    // What the last draw read at the probe: no codes when there was no probe,
    // it lay outside the pane, or the pane could not draw.
    const PaneCodes &probed() const { return probeCodes; }
    // Draws once and reads back every pixel that shows the picture, or only
    // those that show `texels`, a rectangle of texels.
    PaneCodes readPicture(const std::optional<PixelRect> &texels = std::nullopt);
    // A rectangle of texels outlined over the picture on every draw from now
    // on, after the picture is read; none to outline nothing.
    void setRegion(std::optional<PixelRect> texels) { region = texels; }
    // Draws once and reads back every pixel of the pane, picture or not.
    PaneCodes readPane();
    // `listener` runs right after each buffer swap of this pane from now on,
    // told whether the window system has shown the pane yet: swaps before
    // that reach no screen.
    void addSwapListener(std::function<void(bool bOnScreen)> listener)
    {
        swapListeners.push_back(std::move(listener));
    }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QPaintEngine *paintEngine() const override;

private:
    bool createContext(glws::Context *shareWith);
    bool canDraw() const;
    // Draws the picture, runs `read` while the back buffer holds the picture
    // alone, draws what goes over it and swaps.
    void drawReading(const std::function<void()> &read);

    glws::Drawable *pDrawable = nullptr;
    int nBitsPerChannel = 8;
    int nBitsFirstAsked = 0;
    zpvViewer *pViewer = nullptr;
    bool bRendererInitialised = false;
    int nViewMode = 0;
    std::optional<PanePixel> probe;
    std::optional<PixelRect> region;
    PaneCodes probeCodes;
    std::vector<std::function<void(bool)>> swapListeners;
    bool bExposed = false;
};
