#include "zpvGLWidget.h"

#include "FramebufferCodes.h"
#include "RegionOutline.h"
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

bool zpvGLWidget::createContext(glws::Context *shareWith)
{
    if (!glws::windowSystem().loadExtensions())
        return false;
    // A retry starts from scratch: the previous window's visual is fixed for its life.
    glws::windowSystem().destroyContext(renderingContext);
    renderingContext = nullptr;
    glws::windowSystem().destroyDrawable(pDrawable);
    pDrawable = nullptr;

    const QSize size = deviceSize();
    const auto exposed = [this] {
        bExposed = true;
        render();
    };
    pDrawable = glws::windowSystem().createDrawable(this, pixelFormatFor(nBitsPerChannel), size.width(),
                                                    size.height(), exposed);
    if (!pDrawable)
        return false;
    // Each context costs the driver as much as the window: joining the other
    // pane's objects now spares making this one again to share them later.
    if (shareWith)
        renderingContext = glws::windowSystem().createContext(pDrawable, shareWith);
    if (!renderingContext)
        renderingContext = glws::windowSystem().createContext(pDrawable, nullptr);
    // A surface without a context it can draw with has failed as surely as
    // one without a config: said so, it gets the retry and the message; said
    // to have succeeded, it would stay a black pane without a word.
    if (!renderingContext || !glws::windowSystem().makeCurrent(pDrawable, renderingContext)) {
        glws::windowSystem().destroyContext(renderingContext);
        renderingContext = nullptr;
        glws::windowSystem().destroyDrawable(pDrawable);
        pDrawable = nullptr;
        return false;
    }
    glws::windowSystem().setSwapInterval(pDrawable, glws::windowSystem().pacedSwapInterval());
    return true;
}

bool zpvGLWidget::initialize(zpvViewer *renderer, bool want10Bit, glws::Context *shareWith)
{
    nViewMode = ViewWhole;
    if (want10Bit)
        nBitsPerChannel = 10;
    if (nBitsFirstAsked == 0)
        nBitsFirstAsked = nBitsPerChannel;
    if (!createContext(shareWith)) {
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
    // With only one context there is nothing to share: this pane draws alone.
    if (!other || !renderingContext)
        return false;
    if (glws::WindowSystem::sharesObjectsWith(other, renderingContext))
        return true;
    if (!glws::windowSystem().shareObjects(other, renderingContext, pDrawable)) {
        // The renderer's texture and program will live in the other
        // context's namespace, which this one cannot see: drawing through
        // the renderer here would show nothing of the picture.
        pViewer = nullptr;
        return false;
    }
    // Some drivers keep the swap interval with the context that was replaced.
    glws::windowSystem().makeCurrent(pDrawable, renderingContext);
    glws::windowSystem().setSwapInterval(pDrawable, glws::windowSystem().pacedSwapInterval());
    return true;
}

void zpvGLWidget::setViewMode(int mode)
{
    nViewMode = mode;
}

// The toolkit lays widgets out in device-independent pixels and gives each
// native window its geometry scaled by the screen's factor, each side rounded
// to whole pixels; QSize's scaling rounds alike.
QSize zpvGLWidget::deviceSize() const
{
    return size() * devicePixelRatioF();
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
    f.deviceWidth = drawableFacts.width;
    f.deviceHeight = drawableFacts.height;
    f.deviceScale = devicePixelRatioF();
    f.swapInterval = glws::windowSystem().swapInterval(pDrawable);
    return f;
}

bool zpvGLWidget::canDraw() const
{
    return pViewer && renderingContext && pDrawable;
}

void zpvGLWidget::render()
{
    probeCodes = PaneCodes();
    drawReading([this] {
        const QSize size = deviceSize();
        if (probe && probe->x >= 0 && probe->y >= 0 && probe->x < size.width() && probe->y < size.height())
            probeCodes = readPaneCodes({probe->x, probe->y, 1, 1});
    });
}

PaneCodes zpvGLWidget::readPicture(const std::optional<PixelRect> &texels)
{
    PaneCodes read;
    drawReading([this, &read, &texels] {
        const QSize size = deviceSize();
        const PlacedTexture placed = pViewer->placedIn(size.width(), nViewMode);
        const PixelRect shown = picturePixels(placed, size.width(), size.height());
        read = readPaneCodes(texels ? intersected(shown, texelAreaPixels(placed, *texels)) : shown);
    });
    return read;
}

PaneCodes zpvGLWidget::readPane()
{
    PaneCodes read;
    drawReading([this, &read] {
        const QSize size = deviceSize();
        read = readPaneCodes({0, 0, size.width(), size.height()});
    });
    return read;
}

void zpvGLWidget::drawReading(const std::function<void()> &read)
{
    if (!canDraw() || !makeCurrent())
        return;
    pViewer->draw(nViewMode);
    read();
    pViewer->drawTexelValues(nViewMode);
    if (region)
        drawRegionOutline(pViewer->placedIn(deviceSize().width(), nViewMode), *region);
    glws::windowSystem().swapBuffers(pDrawable);
    for (const auto &listener : swapListeners)
        listener(bExposed);
}

void zpvGLWidget::resizeEvent(QResizeEvent *)
{
    const QSize size = deviceSize();
    glws::windowSystem().resizeDrawable(pDrawable, size.width(), size.height());
    if (!canDraw() || !makeCurrent())
        return;
    if (!bRendererInitialised) {
        pViewer->initGL(size.width(), size.height());
        bRendererInitialised = true;
    }
    pViewer->resizeGL(size.width(), size.height());
    render();
}

void zpvGLWidget::paintEvent(QPaintEvent *)
{
    render();
}
