/*
 * Makes X child windows inside the panes, gives them GL contexts through GLX, and reads back what
 * the X server holds for them. The driver starts loading on a second thread at construction, and
 * loadExtensions waits for that before it looks up swap control, so it should come before the
 * other calls. createDrawable picks a config and keeps it in the drawable, from which
 * createContext later makes a matching context. Exposures reach a drawable's callback through one
 * application-wide event filter, and X errors during risky requests are caught by a trap that
 * turns them into failed results.
 */
#include "DriverLoadAhead.h"
#include "WindowSystemBackends.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace glws {

namespace {

// The window and colormap belong to this record and are released in destroyDrawable; the struct
// has no destructor that does it. The facts are filled in at creation, and afterwards only the
// size changes.
struct GlxDrawable : Drawable {
    Window window = 0;
    Colormap colormap = 0;
    GLXFBConfig config = nullptr;
    DrawableFacts facts;
    std::function<void()> onExpose;
};

struct GlxContext : Context {
    GLXContext handle = nullptr;
};

// These casts are unchecked: a handle must have come from this window system. A null handle stays
// null, so callers can test before or after the cast.
const GlxDrawable *glx(const Drawable *drawable)
{
    return static_cast<const GlxDrawable *>(drawable);
}
GlxDrawable *glx(Drawable *drawable)
{
    return static_cast<GlxDrawable *>(drawable);
}
GlxContext *glx(Context *context)
{
    return static_cast<GlxContext *>(context);
}

using SwapIntervalExt = void (*)(Display *, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);
using GetSwapIntervalMesa = int (*)();

// Entry points found by loadExtensions. They stay null where the extension is absent, and the swap
// interval calls test them before use.
struct Extensions {
    SwapIntervalExt swapIntervalExt = nullptr;
    SwapIntervalMesa swapIntervalMesa = nullptr;
    GetSwapIntervalMesa getSwapIntervalMesa = nullptr;
    bool queryDrawableInterval = false;
};

// Null before the application object exists or when the toolkit is not running on X11. The
// connection belongs to the toolkit, so it is borrowed here and not closed.
Display *display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Xlib reports protocol errors through one process-wide handler; while a
// window or context is being made, an error means "this did not work", not
// "abort the program".
class XErrorTrap {
public:
    explicit XErrorTrap(Display *dpy) : dpy_(dpy)
    {
        // Flushes out errors of earlier requests while the previous handler is still in place, so
        // they are not blamed on the requests made under this trap.
        XSync(dpy_, False);
        caught_ = false;
        previous_ = XSetErrorHandler(&XErrorTrap::handler);
    }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;

    bool failed()
    {
        // X requests are buffered and their errors come back later. Without this round trip, a
        // failure could arrive after the answer was given.
        XSync(dpy_, False);
        return caught_;
    }

private:
    static int handler(Display *, XErrorEvent *)
    {
        caught_ = true;
        return 0;
    }
    // Static because an Xlib handler gets no user pointer. One flag serves all traps, so two must
    // not be active at once: starting the second would clear what the first had caught.
    static inline bool caught_ = false;
    Display *dpy_;
    int (*previous_)(Display *, XErrorEvent *);
};

// Exposures of our child windows arrive on the toolkit's connection, which
// knows nothing of those windows; this filter hands them to their surface.
class ExposeFilter : public QAbstractNativeEventFilter {
public:
    static ExposeFilter &instance()
    {
        // Created on first use, which must come after the application object exists, and kept
        // until the process ends.
        static ExposeFilter *filter = [] {
            auto *f = new ExposeFilter;
            QCoreApplication::instance()->installNativeEventFilter(f);
            return f;
        }();
        return *filter;
    }
    // The map does not own the drawable. Whoever destroys one has to call forget first, or a late
    // exposure would call into freed memory.
    void watch(Window window, GlxDrawable *drawable) { drawables_[window] = drawable; }
    void forget(Window window) { drawables_.erase(window); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of the response type marks events sent by another client with SendEvent.
        // Masking it off lets those exposures count too.
        if ((event->response_type & 0x7f) != XCB_EXPOSE)
            return false;
        const auto *expose = reinterpret_cast<const xcb_expose_event_t *>(event);
        const auto found = drawables_.find(expose->window);
        // Exposures of the toolkit's own windows are not in the map and go on to the toolkit.
        if (found == drawables_.end())
            return false;
        // Only the last of a run of exposures redraws: the whole window is drawn anyway.
        if (expose->count == 0 && found->second->onExpose)
            found->second->onExpose();
        // True ends the handling here, since the toolkit has no window to match this event to.
        return true;
    }

private:
    std::map<Window, GlxDrawable *> drawables_;
};

// Looks for a whole word in the space-separated list. A plain substring search would find
// GLX_EXT_swap_control inside GLX_EXT_swap_control_tear and report an extension the server may not
// have.
bool hasExtension(Display *dpy, const char *name)
{
    const char *list = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char *p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// A non-null result does not prove support, because GLX may return a stub for a name it does not
// implement. Callers check the extension string first.
template <typename Fn>
Fn lookUp(const char *name)
{
    return reinterpret_cast<Fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)));
}

// An attribute that cannot be read comes out as 0, because the error code is not looked at.
int attribute(Display *dpy, GLXFBConfig config, int name)
{
    int value = 0;
    glXGetFBConfigAttrib(dpy, config, name, &value);
    return value;
}

// Translates a config into the platform-neutral traits that chooseFramebuffer compares. The visual
// may be null, which gives hasVisual false and depth 0; it is only read here and the caller frees
// it.
FramebufferTraits traitsOf(Display *dpy, GLXFBConfig config, XVisualInfo *visual)
{
    FramebufferTraits t;
    t.rgba = attribute(dpy, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT;
    t.drawsToWindow = attribute(dpy, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT;
    t.hasVisual = visual != nullptr && attribute(dpy, config, GLX_X_RENDERABLE);
    t.doubleBuffer = attribute(dpy, config, GLX_DOUBLEBUFFER);
    t.slow = attribute(dpy, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    t.redBits = attribute(dpy, config, GLX_RED_SIZE);
    t.greenBits = attribute(dpy, config, GLX_GREEN_SIZE);
    t.blueBits = attribute(dpy, config, GLX_BLUE_SIZE);
    t.alphaBits = attribute(dpy, config, GLX_ALPHA_SIZE);
    t.depthBits = attribute(dpy, config, GLX_DEPTH_SIZE);
    t.stencilBits = attribute(dpy, config, GLX_STENCIL_SIZE);
    // The sum over the four channels: 16 bits in each gives 64.
    t.accumBits = attribute(dpy, config, GLX_ACCUM_RED_SIZE) + attribute(dpy, config, GLX_ACCUM_GREEN_SIZE)
                + attribute(dpy, config, GLX_ACCUM_BLUE_SIZE) + attribute(dpy, config, GLX_ACCUM_ALPHA_SIZE);
    t.samples = attribute(dpy, config, GLX_SAMPLES);
    t.visualDepth = visual ? visual->depth : 0;
    return t;
}

std::string glxVersion(Display *dpy)
{
    int major = 0;
    int minor = 0;
    glXQueryVersion(dpy, &major, &minor);
    return "GLX " + std::to_string(major) + "." + std::to_string(minor);
}

// Returns null when no config fits, and then leaves `chosen` as it was. On success `chosen` holds
// the traits of the returned config.
GLXFBConfig chooseConfig(Display *dpy, const PixelFormatRequest &request, FramebufferTraits &chosen)
{
    // Only the configs at least as deep as asked, which the driver finds in
    // one pass: each attribute read of a config searches the whole list of
    // them (840 on a depth-30 server with llvmpipe), so reading the traits
    // of every config took longer than loading the driver. The exact choice
    // among those left is still this program's own.
    const int least[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT,
                         GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                         GLX_X_RENDERABLE, True,
                         GLX_DOUBLEBUFFER, request.doubleBuffer ? True : False,
                         GLX_RED_SIZE, request.redBits,
                         GLX_GREEN_SIZE, request.greenBits,
                         GLX_BLUE_SIZE, request.blueBits,
                         GLX_ALPHA_SIZE, request.alphaBits,
                         GLX_DEPTH_SIZE, request.depthBits,
                         None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), least, &count);
    if (!configs)
        return nullptr;
    // Kept in the same order as `configs`, one entry for each, so the index chosen among the
    // traits also picks the config.
    std::vector<FramebufferTraits> traits;
    traits.reserve(count);
    for (int i = 0; i < count; ++i) {
        XVisualInfo *visual = glXGetVisualFromFBConfig(dpy, configs[i]);
        traits.push_back(traitsOf(dpy, configs[i], visual));
        if (visual)
            XFree(visual);
    }
    const int index = chooseFramebuffer(traits, request);
    GLXFBConfig config = index >= 0 ? configs[index] : nullptr;
    if (index >= 0)
        chosen = traits[index];
    // Frees only the array. The config handles belong to the display and stay valid after it.
    XFree(configs);
    return config;
}

// The first GLX call on the display loads the driver and sets up its screen.
// Xlib serialises the connection's requests between threads.
std::function<void()> driverLoad(Display *dpy)
{
    // An empty function makes DriverLoadAhead start no thread.
    if (!dpy)
        return {};
    // The result is dropped: the call is made for the loading it sets off. The display pointer is
    // captured by value, so the connection must stay open until the thread is joined.
    return [dpy] { glXQueryExtensionsString(dpy, DefaultScreen(dpy)); };
}

class GlxWindowSystem : public WindowSystem {
public:
    GlxWindowSystem() : loadAhead(driverLoad(display())) {}
    bool loadExtensions() override;
    Drawable *createDrawable(QWidget *pane, const PixelFormatRequest &request, int width, int height,
                             std::function<void()> onExpose) override;
    void destroyDrawable(Drawable *drawable) override;
    void resizeDrawable(Drawable *drawable, int width, int height) override;
    DrawableFacts drawableFacts(const Drawable *drawable) override;
    std::uintptr_t nativeWindow(const Drawable *drawable) override;
    Context *createContext(Drawable *drawable, Context *shareWith) override;
    void destroyContext(Context *context) override;
    bool makeCurrent(Drawable *drawable, Context *context) override;
    void swapBuffers(Drawable *drawable) override;
    int pacedSwapInterval() override { return 1; }
    bool setSwapInterval(Drawable *drawable, int interval) override;
    int swapInterval(Drawable *drawable) override;
    std::string implementationName() override;
    bool readShownCodes(Drawable *drawable, int x, int y, int width, int height, int bits, PaneCodes &codes) override;

private:
    DriverLoadAhead loadAhead;
    Extensions extensions;
};

// A channel of an X pixel under `mask`, as a code of `bits` bits: exact
// where the server keeps that many, rounded where it keeps another number.
int channelCode(unsigned long pixel, unsigned long mask, int bits)
{
    // A visual without colour masks gives 0, and the shift loop below would not end on a zero
    // mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1ul))
        ++shift;
    // The largest value the channel can hold, once shifted down: mask 0xff0000 gives shift 16 and
    // top 255.
    const unsigned long top = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long wanted = (1ul << bits) - 1;
    // Scales with rounding to nearest. An 8-bit 128 wanted as 10 bits is (128 * 1023 + 127) / 255
    // = 514, and full scale stays full scale: 255 becomes 1023. Equal depths skip the arithmetic.
    return top == wanted ? int(value) : int((value * wanted + top / 2) / top);
}

} // namespace

bool GlxWindowSystem::loadExtensions()
{
    Display *dpy = display();
    int major = 0;
    int minor = 0;
    // Waited for before the first GLX call here, so that the two threads do not set up the driver
    // at the same time.
    loadAhead.finish();
    // Configs of the GLXFBConfig kind came with GLX 1.3, and everything here is built on them: 1.2
    // is refused, 1.3 and 1.4 pass. On refusal the entry points are cleared, so none from an
    // earlier call remains.
    if (!dpy || !glXQueryVersion(dpy, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        extensions = Extensions();
        return false;
    }
    extensions.swapIntervalExt = hasExtension(dpy, "GLX_EXT_swap_control")
        ? lookUp<SwapIntervalExt>("glXSwapIntervalEXT") : nullptr;
    // The interval can be queried for each drawable only through the same extension that sets it
    // that way.
    extensions.queryDrawableInterval = extensions.swapIntervalExt != nullptr;
    const bool mesa = hasExtension(dpy, "GLX_MESA_swap_control");
    extensions.swapIntervalMesa = mesa ? lookUp<SwapIntervalMesa>("glXSwapIntervalMESA") : nullptr;
    extensions.getSwapIntervalMesa = mesa ? lookUp<GetSwapIntervalMesa>("glXGetSwapIntervalMESA") : nullptr;
    return true;
}

Drawable *GlxWindowSystem::createDrawable(QWidget *pane, const PixelFormatRequest &request, int width,
                                          int height, std::function<void()> onExpose)
{
    Display *dpy = display();
    if (!dpy || !pane)
        return nullptr;
    // The child window lives inside the pane's own native window.
    const auto parentWindow = static_cast<Window>(pane->winId());
    auto drawable = std::make_unique<GlxDrawable>();
    // Also fills the traits in the facts, which drawableFacts later hands out.
    drawable->config = chooseConfig(dpy, request, drawable->facts.traits);
    if (!drawable->config)
        return nullptr;
    XVisualInfo *visual = glXGetVisualFromFBConfig(dpy, drawable->config);
    if (!visual)
        return nullptr;

    XErrorTrap trap(dpy);
    // The window's visual can differ from its parent's, and X then refuses a window without a
    // colormap made for that visual.
    drawable->colormap = XCreateColormap(dpy, parentWindow, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = drawable->colormap;
    attributes.border_pixel = 0;          // required when the depth differs from the parent's
    attributes.background_pixmap = None;  // GL draws every pixel; no flash of a cleared background
    // Pointer events are deliberately not selected: they propagate to the
    // toolkit's window underneath, so the panes stay transparent to the mouse.
    attributes.event_mask = ExposureMask;
    // X rejects a window of zero width or height, so an empty pane gets one pixel. The facts
    // record the size really used.
    drawable->facts.width = std::max(width, 1);
    drawable->facts.height = std::max(height, 1);
    drawable->window = XCreateWindow(dpy, parentWindow, 0, 0, drawable->facts.width, drawable->facts.height, 0,
                                     visual->depth, InputOutput, visual->visual,
                                     CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    drawable->facts.visualId = visual->visualid;
    drawable->facts.visualDepth = visual->depth;
    drawable->facts.configId = attribute(dpy, drawable->config, GLX_FBCONFIG_ID);
    drawable->facts.windowSystem = "X11, " + glxVersion(dpy);
    XFree(visual);
    // One check covers both the colormap and the window, since failed() waits for the server to
    // answer. XCreateWindow returns an id even when the server refuses the request, so the id
    // alone proves nothing.
    if (trap.failed() || !drawable->window) {
        if (drawable->window)
            XDestroyWindow(dpy, drawable->window);
        XFreeColormap(dpy, drawable->colormap);
        return nullptr;
    }
    XMapWindow(dpy, drawable->window);
    XFlush(dpy);
    drawable->onExpose = std::move(onExpose);
    // The filter holds the bare address, which stays the same when release() passes ownership to
    // the caller.
    ExposeFilter::instance().watch(drawable->window, drawable.get());
    return drawable.release();
}

void GlxWindowSystem::destroyDrawable(Drawable *drawable)
{
    Display *dpy = display();
    GlxDrawable *d = glx(drawable);
    if (!d)
        return;
    if (dpy) {
        // Removed from the filter first: exposures still queued for this window then find no entry
        // rather than a deleted drawable.
        ExposeFilter::instance().forget(d->window);
        XDestroyWindow(dpy, d->window);
        XFreeColormap(dpy, d->colormap);
        XFlush(dpy);
    }
    // Done even when the display is gone, so the record is freed though there is no server left to
    // tell.
    delete d;
}

void GlxWindowSystem::resizeDrawable(Drawable *drawable, int width, int height)
{
    Display *dpy = display();
    if (!drawable || !dpy)
        return;
    GlxDrawable *d = glx(drawable);
    d->facts.width = std::max(width, 1);
    d->facts.height = std::max(height, 1);
    XResizeWindow(dpy, d->window, d->facts.width, d->facts.height);
    XFlush(dpy);
}

DrawableFacts GlxWindowSystem::drawableFacts(const Drawable *drawable)
{
    return drawable ? glx(drawable)->facts : DrawableFacts();
}

std::uintptr_t GlxWindowSystem::nativeWindow(const Drawable *drawable)
{
    return drawable ? glx(drawable)->window : 0;
}

Context *GlxWindowSystem::createContext(Drawable *drawable, Context *shareWith)
{
    Display *dpy = display();
    if (!dpy || !drawable)
        return nullptr;
    XErrorTrap trap(dpy);
    // Uses the drawable's own config, since a context must be compatible with the window it will
    // be made current on. The last argument asks for direct rendering, which GLX may decline and
    // still return a context.
    GLXContext handle = glXCreateNewContext(dpy, glx(drawable)->config, GLX_RGBA_TYPE,
                                            shareWith ? glx(shareWith)->handle : nullptr, True);
    if (trap.failed() || !handle) {
        if (handle)
            glXDestroyContext(dpy, handle);
        return nullptr;
    }
    auto *context = new GlxContext;
    context->handle = handle;
    // Joins the other context's group in place of the fresh one it was constructed with;
    // sharesObjectsWith compares these pointers.
    if (shareWith)
        context->shareGroup = shareWith->shareGroup;
    return context;
}

void GlxWindowSystem::destroyContext(Context *context)
{
    Display *dpy = display();
    if (!context)
        return;
    GlxContext *c = glx(context);
    if (dpy) {
        // GLX puts off destroying a context for as long as it is current, so it is released first.
        // Another context that happens to be current is left alone.
        if (glXGetCurrentContext() == c->handle)
            glXMakeCurrent(dpy, None, nullptr);
        glXDestroyContext(dpy, c->handle);
    }
    delete c;
}

bool GlxWindowSystem::makeCurrent(Drawable *drawable, Context *context)
{
    Display *dpy = display();
    if (!dpy || !drawable || !context)
        return false;
    return glXMakeCurrent(dpy, glx(drawable)->window, glx(context)->handle);
}

void GlxWindowSystem::swapBuffers(Drawable *drawable)
{
    Display *dpy = display();
    if (dpy && drawable)
        glXSwapBuffers(dpy, glx(drawable)->window);
}

bool GlxWindowSystem::setSwapInterval(Drawable *drawable, int interval)
{
    Display *dpy = display();
    if (!dpy || !drawable)
        return false;
    // The EXT call is preferred because it names its drawable. It returns nothing, so an X error
    // is the only sign of failure.
    if (extensions.swapIntervalExt) {
        XErrorTrap trap(dpy);
        extensions.swapIntervalExt(dpy, glx(drawable)->window, interval);
        return !trap.failed();
    }
    // This call takes no drawable and acts on the current one, so the caller must have made
    // `drawable` current. Zero means success.
    if (extensions.swapIntervalMesa)
        return extensions.swapIntervalMesa(static_cast<unsigned>(interval)) == 0;
    return false;
}

int GlxWindowSystem::swapInterval(Drawable *drawable)
{
    Display *dpy = display();
    if (!dpy || !drawable)
        return -1;
    // Follows the same order of preference as setSwapInterval, so the value is read back through
    // the extension that set it.
    if (extensions.queryDrawableInterval) {
        unsigned int value = 0;
        glXQueryDrawable(dpy, glx(drawable)->window, GLX_SWAP_INTERVAL_EXT, &value);
        return static_cast<int>(value);
    }
    if (extensions.getSwapIntervalMesa)
        return extensions.getSwapIntervalMesa();
    return -1;
}

std::string GlxWindowSystem::implementationName()
{
    Display *dpy = display();
    if (!dpy)
        return "no X11 display";
    // These strings describe the client library and need no context. Either may be null, and a
    // question mark then stands in for it.
    const char *vendor = glXGetClientString(dpy, GLX_VENDOR);
    const char *version = glXGetClientString(dpy, GLX_VERSION);
    return std::string("GLX ") + (version ? version : "?") + " (" + (vendor ? vendor : "?") + ")";
}

bool GlxWindowSystem::readShownCodes(Drawable *drawable, int x, int y, int width, int height, int bits,
                                     PaneCodes &codes)
{
    // This local hides the glx() helpers for the rest of the method, hence the direct cast.
    auto *glx = static_cast<GlxDrawable *>(drawable);
    Display *dpy = display();
    if (!glx || !glx->window || !dpy || width <= 0 || height <= 0 || bits <= 0 || bits > 16)
        return false;
    // After the swaps the server has been asked for, and a window that is not
    // viewable is an error to catch rather than to die of.
    XErrorTrap trap(dpy);
    XImage *image = XGetImage(dpy, glx->window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (trap.failed() || !image) {
        if (image)
            XDestroyImage(image);
        return false;
    }
    // Written only once the image is in hand, so `codes` is unchanged on the failures above.
    codes.bits = bits;
    codes.width = width;
    codes.height = height;
    codes.codes.resize(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            // Row by row from the top: in a picture 10 wide, row 1, column 2 lands at index 12.
            // The masks come from the image, so the order of the channels follows the window's
            // visual.
            codes.codes[std::size_t(row) * std::size_t(width) + std::size_t(column)] = {
                channelCode(p, image->red_mask, bits), channelCode(p, image->green_mask, bits),
                channelCode(p, image->blue_mask, bits)};
        }
    XDestroyImage(image);
    return true;
}

std::unique_ptr<WindowSystem> makeGlxWindowSystem()
{
    return std::make_unique<GlxWindowSystem>();
}

} // namespace glws
