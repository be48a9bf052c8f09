#pragma once

#include "FramebufferReport.h"
#include "GlWindowSystem.h"

#include <QSize>
#include <QWidget>

class zpvViewer;

// A pane with its own GL context on a framebuffer of a chosen depth. It draws
// nothing itself: the shared renderer draws, the pane only makes its context
// current first and swaps afterwards. Mouse and wheel events pass through to
// the parent.
class zpvGLWidget : public QWidget {
public:
    explicit zpvGLWidget(QWidget *parent = nullptr);
    ~zpvGLWidget() override;

    bool initialize(zpvViewer *renderer, bool want10Bit);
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QPaintEngine *paintEngine() const override;

private:
    bool createContext();
    bool canDraw() const;

    glws::Drawable *pDrawable = nullptr;
    int nBitsPerChannel = 8;
    int nBitsFirstAsked = 0;
    zpvViewer *pViewer = nullptr;
    bool bRendererInitialised = false;
    int nViewMode = 0;
};
