#include "zpvGLWidget.h"

#include "ViewMode.h"
#include "zpvViewer.h"

zpvGLWidget::zpvGLWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_PaintOnScreen, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

zpvGLWidget::~zpvGLWidget()
{
    glws::windowSystem().destroyContext(renderingContext);
    glws::windowSystem().destroyDrawable(pDrawable);
}

// Qt paints nothing here: GL owns every pixel of the pane.
QPaintEngine *zpvGLWidget::paintEngine() const
{
    return nullptr;
}

bool zpvGLWidget::createContext()
{
    if (!glws::windowSystem().loadExtensions())
        return false;
    // A retry starts from scratch: the previous window's visual is fixed for its life.
    glws::windowSystem().destroyContext(renderingContext);
    renderingContext = nullptr;
    glws::windowSystem().destroyDrawable(pDrawable);
    pDrawable = nullptr;

    pDrawable = glws::windowSystem().createDrawable(this, pixelFormatFor(nBitsPerChannel), width(), height(),
                                                    [this] { render(); });
    if (!pDrawable)
        return false;
    renderingContext = glws::windowSystem().createContext(pDrawable, nullptr);
    if (renderingContext) {
        glws::windowSystem().makeCurrent(pDrawable, renderingContext);
        glws::windowSystem().setSwapInterval(pDrawable, glws::windowSystem().pacedSwapInterval());
    }
    return true;
}

bool zpvGLWidget::initialize(zpvViewer *renderer, bool want10Bit)
{
    nViewMode = ViewWhole;
    if (want10Bit)
        nBitsPerChannel = 10;
    if (nBitsFirstAsked == 0)
        nBitsFirstAsked = nBitsPerChannel;
    if (!createContext()) {
        nBitsPerChannel = 8;
        return false;
    }
    if (!renderer)
        return false;
    pViewer = renderer;
    return true;
}

bool zpvGLWidget::shareLists(glws::Context *other)
{
    if (!glws::windowSystem().shareObjects(other, renderingContext, pDrawable))
        return false;
    // Some drivers keep the swap interval with the context that was replaced.
    glws::windowSystem().makeCurrent(pDrawable, renderingContext);
    glws::windowSystem().setSwapInterval(pDrawable, glws::windowSystem().pacedSwapInterval());
    return true;
}

void zpvGLWidget::setViewMode(int mode)
{
    nViewMode = mode;
}

bool zpvGLWidget::makeCurrent()
{
    return glws::windowSystem().makeCurrent(pDrawable, renderingContext);
}

SurfaceFacts zpvGLWidget::facts()
{
    SurfaceFacts f;
    f.asked = pixelFormatFor(nBitsFirstAsked ? nBitsFirstAsked : nBitsPerChannel);
    f.hasRenderer = pViewer != nullptr;
    f.hasContext = makeCurrent();
    if (!f.hasContext)
        return f;
    f.obtained = readCurrentContextFacts();
    const glws::DrawableFacts drawableFacts = glws::windowSystem().drawableFacts(pDrawable);
    f.windowSystem = drawableFacts.windowSystem;
    f.bufferFormat = drawableFacts.bufferFormat;
    f.configId = drawableFacts.configId;
    f.visualId = drawableFacts.visualId;
    f.visualDepth = drawableFacts.visualDepth;
    f.swapInterval = glws::windowSystem().swapInterval(pDrawable);
    return f;
}

bool zpvGLWidget::canDraw() const
{
    return pViewer && renderingContext && pDrawable;
}

void zpvGLWidget::render()
{
    if (!canDraw() || !makeCurrent())
        return;
    pViewer->draw(nViewMode);
    glws::windowSystem().swapBuffers(pDrawable);
}

void zpvGLWidget::resizeEvent(QResizeEvent *)
{
    glws::windowSystem().resizeDrawable(pDrawable, width(), height());
    if (!canDraw() || !makeCurrent())
        return;
    if (!bRendererInitialised) {
        pViewer->initGL(width(), height());
        bRendererInitialised = true;
    }
    pViewer->resizeGL(width(), height());
    render();
}

void zpvGLWidget::paintEvent(QPaintEvent *)
{
    render();
}
