#include "DriverLoadAhead.h"
#include "WindowSystemBackends.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Each pane gets its own wl_surface, made a sub-surface of the top-level
// window's surface at the pane's place. The toolkit's own EGL path cannot be
// used: it forces alpha onto window formats, and it never shows embedded
// native child windows on some compositors.
namespace glws {

namespace {

wl_display *waylandDisplay()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// Null until the window is shown, and again after it is hidden: the toolkit
// makes a new wl_surface every time a window is shown.
wl_surface *surfaceOf(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->handle())
        return nullptr;
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

// The whole factor the compositor scales the window's buffers by. The
// toolkit's own ratio may add a fractional factor on top, which a buffer
// scale cannot express.
int bufferScaleOf(QWindow *window)
{
    const QPlatformWindow *platform = window ? window->handle() : nullptr;
    return platform ? std::max(1, static_cast<int>(std::lround(platform->devicePixelRatio()))) : 1;
}

// Up to the next whole multiple of the scale: a buffer must hold whole
// surface units, and the surface must cover all of its pane.
int wholeUnits(int devicePixels, int scale)
{
    const int size = std::max(devicePixels, 1);
    return (size + scale - 1) / scale * scale;
}

// The compositor's globals this layer needs, bound on a queue of its own so
// that nothing here dispatches the toolkit's events.
struct Globals {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;  // only while its formats arrive
    std::vector<std::uint32_t> shmFormats;
    EGLDisplay egl = EGL_NO_DISPLAY;
    std::string eglVersion;
};

void onShmFormat(void *data, wl_shm *, std::uint32_t format)
{
    static_cast<Globals *>(data)->shmFormats.push_back(format);
}
const wl_shm_listener shmListener = {onShmFormat};

void onGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    auto *g = static_cast<Globals *>(data);
    const std::string which = interface;
    if (which == wl_compositor_interface.name) {
        g->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
    } else if (which == wl_subcompositor_interface.name) {
        g->subcompositor =
            static_cast<wl_subcompositor *>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (which == wl_shm_interface.name) {
        g->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        wl_shm_add_listener(g->shm, &shmListener, g);
    }
}
void onGlobalRemove(void *, wl_registry *, std::uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// Binds the globals and initialises EGL on the toolkit's connection; false
// when any part is missing. EGL is never terminated: the toolkit may share
// the same EGL display.
bool joinCompositor(Globals &g)
{
    if (g.egl != EGL_NO_DISPLAY)
        return true;
    g.display = waylandDisplay();
    if (!g.display)
        return false;
    if (!g.queue) {
        g.queue = wl_display_create_queue(g.display);
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(g.display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), g.queue);
        wl_registry *registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(registry, &registryListener, &g);
        // The first round trip announces the globals, the second the formats.
        wl_display_roundtrip_queue(g.display, g.queue);
        wl_display_roundtrip_queue(g.display, g.queue);
        // Neither is asked anything again. Kept, they would outlive the
        // toolkit's connection, which closes before this layer could let go.
        if (g.shm)
            wl_shm_destroy(g.shm);
        g.shm = nullptr;
        wl_registry_destroy(registry);
    }
    if (!g.compositor || !g.subcompositor)
        return false;
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(g.display));
    EGLint major = 0;
    EGLint minor = 0;
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    g.egl = egl;
    g.eglVersion = "EGL " + std::to_string(major) + "." + std::to_string(minor);
    return true;
}

EGLint attribute(EGLDisplay egl, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(egl, config, name, &value);
    return value;
}

FramebufferTraits traitsOf(EGLDisplay egl, EGLConfig config)
{
    FramebufferTraits t;
    t.rgba = (attribute(egl, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT)
          && attribute(egl, config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    t.drawsToWindow = attribute(egl, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT;
    // A Wayland surface takes any config's buffers: there is no visual to match.
    t.hasVisual = true;
    t.doubleBuffer = true;  // window surfaces render to a back buffer
    t.slow = attribute(egl, config, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
    t.redBits = attribute(egl, config, EGL_RED_SIZE);
    t.greenBits = attribute(egl, config, EGL_GREEN_SIZE);
    t.blueBits = attribute(egl, config, EGL_BLUE_SIZE);
    t.alphaBits = attribute(egl, config, EGL_ALPHA_SIZE);
    t.depthBits = attribute(egl, config, EGL_DEPTH_SIZE);
    t.stencilBits = attribute(egl, config, EGL_STENCIL_SIZE);
    t.samples = attribute(egl, config, EGL_SAMPLES);
    return t;
}

EGLConfig chooseConfig(EGLDisplay egl, const PixelFormatRequest &request, FramebufferTraits &chosen)
{
    EGLint count = 0;
    if (!eglGetConfigs(egl, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglGetConfigs(egl, configs.data(), count, &count);
    configs.resize(static_cast<std::size_t>(count));
    std::vector<FramebufferTraits> traits;
    traits.reserve(configs.size());
    for (EGLConfig config : configs)
        traits.push_back(traitsOf(egl, config));
    const int index = chooseFramebuffer(traits, request);
    if (index < 0)
        return nullptr;
    chosen = traits[static_cast<std::size_t>(index)];
    return configs[static_cast<std::size_t>(index)];
}

// wl_shm names its two oldest formats 0 and 1; every other is a DRM fourcc.
struct ShmFormat {
    std::uint32_t code;
    const char *name;
    int red, green, blue, alpha;
};
constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}
const ShmFormat kShmFormats[] = {
    {0, "AR24", 8, 8, 8, 8},
    {1, "XR24", 8, 8, 8, 0},
    {fourcc('A', 'B', '2', '4'), "AB24", 8, 8, 8, 8},
    {fourcc('X', 'B', '2', '4'), "XB24", 8, 8, 8, 0},
    {fourcc('A', 'R', '3', '0'), "AR30", 10, 10, 10, 2},
    {fourcc('X', 'R', '3', '0'), "XR30", 10, 10, 10, 0},
    {fourcc('A', 'B', '3', '0'), "AB30", 10, 10, 10, 2},
    {fourcc('X', 'B', '3', '0'), "XB30", 10, 10, 10, 0},
};

// The buffer formats the compositor offers that carry exactly the config's
// channels: the driver picks one of them, and only the protocol shows which.
std::string offeredFormatsFor(const FramebufferTraits &t, const std::vector<std::uint32_t> &offered)
{
    std::string names;
    for (const ShmFormat &f : kShmFormats) {
        const bool matches = f.red == t.redBits && f.green == t.greenBits && f.blue == t.blueBits
                          && f.alpha == t.alphaBits;
        if (matches && std::find(offered.begin(), offered.end(), f.code) != offered.end())
            names += (names.empty() ? "" : " or ") + std::string(f.name);
    }
    return names.empty() ? "unknown" : names;
}

class WaylandDrawable : public QObject, public Drawable {
public:
    WaylandDrawable(Globals &globals, QWidget *paneWidget) : g(globals), pane(paneWidget) {}

    // Hangs the surface on the pane's top-level surface at the pane's place,
    // or takes it down while there is none to hang on.
    void follow()
    {
        QWidget *top = pane ? pane->window() : nullptr;
        QWindow *topWindow = top ? top->windowHandle() : nullptr;
        if (topWindow != watchedWindow) {
            if (watchedWindow) {
                watchedWindow->removeEventFilter(this);
                disconnect(watchedWindow, nullptr, this, nullptr);
            }
            watchedWindow = topWindow;
            if (topWindow) {
                topWindow->installEventFilter(this);
                // Emitted before the toolkit destroys the window's surface,
                // which it does on every hide.
                connect(topWindow, &QWindow::visibleChanged, this, [this](bool visible) {
                    if (!visible)
                        handOverEventsForTheWindow();
                });
            }
        }
        if (bufferScaleOf(topWindow) != scale)
            applySize();
        wl_surface *newParent = pane && pane->isVisible() ? surfaceOf(topWindow) : nullptr;
        if (newParent != parent)
            detach();
        if (!newParent)
            return;
        if (!subsurface) {
            parent = newParent;
            subsurface = wl_subcompositor_get_subsurface(g.subcompositor, surface, parent);
            // Each pane shows its frames as it swaps them, not when the
            // toolkit next commits the window around it.
            wl_subsurface_set_desync(subsurface);
            placedAt = QPoint(-1, -1);
        }
        // The window's surface carries the toolkit's decorations around the
        // widgets; placement takes effect with the window's next commit.
        // Widget places are device-independent, the window's surface counts
        // in device pixels divided by its buffer scale.
        const QMargins frame = topWindow->frameMargins();
        const QPointF place = pane->mapTo(top, QPoint(0, 0)) + QPoint(frame.left(), frame.top());
        const QPoint at = (place * topWindow->devicePixelRatio() / scale).toPoint();
        if (at != placedAt) {
            wl_subsurface_set_position(subsurface, at.x(), at.y());
            placedAt = at;
        }
    }

    // The compositor's events for the toolkit can wait in its queue, read
    // but not yet dispatched: read by EGL while it waits for a buffer, or by
    // the toolkit's reader thread while the event loop is busy. Among them
    // are keyboard and pointer focus events that name the window's surface.
    // One dispatched after that surface was destroyed keeps it allocated for
    // good: libwayland-client clears the argument and never drops the
    // reference it holds. Dispatched while the surface exists, as the
    // toolkit's own round trips do, none is left to.
    void handOverEventsForTheWindow() { wl_display_dispatch_pending(g.display); }

    void detach()
    {
        if (subsurface)
            wl_subsurface_destroy(subsurface);
        subsurface = nullptr;
        parent = nullptr;
    }

    // Sizes the buffer for the pane's device size at the window's current
    // buffer scale; all of it takes effect with the next swap.
    void applySize()
    {
        QWidget *top = pane ? pane->window() : nullptr;
        scale = bufferScaleOf(top ? top->windowHandle() : nullptr);
        facts.width = wholeUnits(deviceWidth, scale);
        facts.height = wholeUnits(deviceHeight, scale);
        wl_surface_set_buffer_scale(surface, scale);
        if (window)
            wl_egl_window_resize(window, facts.width, facts.height, 0, 0);
        // The whole surface is opaque, whatever alpha the pane draws: a
        // translucent image must not let the window behind show through.
        wl_region *region = wl_compositor_create_region(g.compositor);
        wl_region_add(region, 0, 0, facts.width / scale, facts.height / scale);
        wl_surface_set_opaque_region(surface, region);
        wl_region_destroy(region);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Hide:
            // The window's surface may already be gone.
            if (watched == pane)
                detach();
            break;
        case QEvent::Show:
        case QEvent::Move:
            follow();
            break;
        case QEvent::Expose:
            follow();
            if (watchedWindow && watchedWindow->isExposed() && onExpose)
                onExpose();
            break;
        default:
            break;
        }
        return false;
    }

    Globals &g;
    QPointer<QWidget> pane;
    QPointer<QWindow> watchedWindow;
    EGLConfig config = nullptr;
    wl_surface *surface = nullptr;
    wl_surface *parent = nullptr;
    wl_subsurface *subsurface = nullptr;
    wl_egl_window *window = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    QPoint placedAt{-1, -1};
    int deviceWidth = 1;
    int deviceHeight = 1;
    int scale = 1;
    int interval = -1;
    DrawableFacts facts;
    std::function<void()> onExpose;
};

struct EglContext : Context {
    EGLContext handle = EGL_NO_CONTEXT;
};

WaylandDrawable *wl(Drawable *drawable)
{
    return static_cast<WaylandDrawable *>(drawable);
}
const WaylandDrawable *wl(const Drawable *drawable)
{
    return static_cast<const WaylandDrawable *>(drawable);
}
EglContext *egl(Context *context)
{
    return static_cast<EglContext *>(context);
}

// EGL's initialisation loads the driver. The API EGL binds is the calling
// thread's own, so that and all the rest stays with the toolkit's thread.
std::function<void()> driverLoad(wl_display *display)
{
    if (!display)
        return {};
    return [display] {
        EGLint major = 0;
        EGLint minor = 0;
        eglInitialize(eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display)), &major, &minor);
    };
}

class WaylandEglWindowSystem : public WindowSystem {
public:
    WaylandEglWindowSystem() : loadAhead(driverLoad(waylandDisplay())) {}

    bool loadExtensions() override { return join(); }

    Drawable *createDrawable(QWidget *pane, const PixelFormatRequest &request, int width, int height,
                             std::function<void()> onExpose) override
    {
        if (!pane || !join())
            return nullptr;
        auto drawable = std::make_unique<WaylandDrawable>(g, pane);
        drawable->config = chooseConfig(g.egl, request, drawable->facts.traits);
        if (!drawable->config)
            return nullptr;
        drawable->surface = wl_compositor_create_surface(g.compositor);
        // Pointer and keyboard go to the window underneath, as on X11.
        wl_region *nothing = wl_compositor_create_region(g.compositor);
        wl_surface_set_input_region(drawable->surface, nothing);
        wl_region_destroy(nothing);
        drawable->deviceWidth = width;
        drawable->deviceHeight = height;
        drawable->applySize();
        DrawableFacts &facts = drawable->facts;
        drawable->window = wl_egl_window_create(drawable->surface, facts.width, facts.height);
        drawable->eglSurface = drawable->window
            ? eglCreateWindowSurface(g.egl, drawable->config,
                                     reinterpret_cast<EGLNativeWindowType>(drawable->window), nullptr)
            : EGL_NO_SURFACE;
        if (drawable->eglSurface == EGL_NO_SURFACE) {
            destroyDrawable(drawable.release());
            return nullptr;
        }
        facts.windowSystem = "Wayland, " + g.eglVersion;
        facts.configId = attribute(g.egl, drawable->config, EGL_CONFIG_ID);
        facts.visualId = static_cast<unsigned long>(attribute(g.egl, drawable->config, EGL_NATIVE_VISUAL_ID));
        facts.bufferFormat = offeredFormatsFor(facts.traits, g.shmFormats);
        drawable->onExpose = std::move(onExpose);
        pane->installEventFilter(drawable.get());
        drawable->follow();
        wl_display_flush(g.display);
        return drawable.release();
    }

    void destroyDrawable(Drawable *drawable) override
    {
        WaylandDrawable *d = wl(drawable);
        if (!d)
            return;
        if (d->eglSurface != EGL_NO_SURFACE) {
            if (eglGetCurrentSurface(EGL_DRAW) == d->eglSurface)
                eglMakeCurrent(g.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(g.egl, d->eglSurface);
        }
        if (d->window)
            wl_egl_window_destroy(d->window);
        d->detach();
        if (d->surface)
            wl_surface_destroy(d->surface);
        // Events still queued for the surface keep it allocated until they
        // are dispatched, which otherwise waits for another pane's next swap.
        wl_display_dispatch_queue_pending(g.display, g.queue);
        wl_display_flush(g.display);
        delete d;
    }

    void resizeDrawable(Drawable *drawable, int width, int height) override
    {
        WaylandDrawable *d = wl(drawable);
        if (!d)
            return;
        d->deviceWidth = width;
        d->deviceHeight = height;
        d->applySize();
        d->follow();
    }

    DrawableFacts drawableFacts(const Drawable *drawable) override
    {
        return drawable ? wl(drawable)->facts : DrawableFacts();
    }

    std::uintptr_t nativeWindow(const Drawable *drawable) override
    {
        return drawable ? wl_proxy_get_id(reinterpret_cast<wl_proxy *>(wl(drawable)->surface)) : 0;
    }

    Context *createContext(Drawable *drawable, Context *shareWith) override
    {
        if (!drawable || g.egl == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
            return nullptr;
        EGLContext handle = eglCreateContext(g.egl, wl(drawable)->config,
                                             shareWith ? egl(shareWith)->handle : EGL_NO_CONTEXT, nullptr);
        if (handle == EGL_NO_CONTEXT)
            return nullptr;
        auto *context = new EglContext;
        context->handle = handle;
        if (shareWith)
            context->shareGroup = shareWith->shareGroup;
        return context;
    }

    void destroyContext(Context *context) override
    {
        if (!context)
            return;
        EglContext *c = egl(context);
        if (eglGetCurrentContext() == c->handle)
            eglMakeCurrent(g.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(g.egl, c->handle);
        delete c;
    }

    bool makeCurrent(Drawable *drawable, Context *context) override
    {
        if (!drawable || !context || !eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLSurface s = wl(drawable)->eglSurface;
        return eglMakeCurrent(g.egl, s, s, egl(context)->handle);
    }

    void swapBuffers(Drawable *drawable) override
    {
        if (!drawable)
            return;
        eglSwapBuffers(g.egl, wl(drawable)->eglSurface);
        // Nothing listens on this layer's queue; what arrives there is dropped.
        wl_display_dispatch_queue_pending(g.display, g.queue);
    }

    // The compositor paces what it shows by itself. At interval 1 a swap
    // waits for the frame callback of the one before, which a hidden or
    // minimised window never receives, and the event loop would hang on it.
    int pacedSwapInterval() override { return 0; }

    bool setSwapInterval(Drawable *drawable, int interval) override
    {
        WaylandDrawable *d = wl(drawable);
        if (!d || eglGetCurrentSurface(EGL_DRAW) != d->eglSurface || !eglSwapInterval(g.egl, interval))
            return false;
        // EGL keeps the interval within the config's own bounds.
        d->interval = std::clamp(interval, attribute(g.egl, d->config, EGL_MIN_SWAP_INTERVAL),
                                 attribute(g.egl, d->config, EGL_MAX_SWAP_INTERVAL));
        return true;
    }

    int swapInterval(Drawable *drawable) override { return drawable ? wl(drawable)->interval : -1; }

    std::string implementationName() override
    {
        if (!join())
            return "no Wayland display";
        const char *vendor = eglQueryString(g.egl, EGL_VENDOR);
        return "Wayland, " + g.eglVersion + " (" + (vendor ? vendor : "?") + ")";
    }

private:
    bool join()
    {
        loadAhead.finish();
        return joinCompositor(g);
    }

    DriverLoadAhead loadAhead;
    Globals g;
};

} // namespace

std::unique_ptr<WindowSystem> makeWaylandEglWindowSystem()
{
    return std::make_unique<WaylandEglWindowSystem>();
}

} // namespace glws
