#pragma once

#include "PaneCode.h"
#include "PixelFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

// The window-system operations a GL surface needs, behind opaque handles so
// that only this layer sees GLX, EGL, Xlib and Wayland. Two window systems
// sit behind it: GLX on X11 and EGL on Wayland, chosen once from the
// toolkit's platform at the first call. Everything runs on the GUI thread and
// uses the toolkit's own display connection.
namespace glws {

// A native surface drawn with one chosen config: a child X window of the
// pane, or a Wayland sub-surface of the pane's top-level surface.
struct Drawable {
    virtual ~Drawable() = default;
};

// One GL rendering context. Contexts created sharing with one another carry
// the same group.
struct Context {
    virtual ~Context() = default;
    std::shared_ptr<int> shareGroup = std::make_shared<int>(0);
};

// What the chosen config and its surface really are.
struct DrawableFacts {
    std::string windowSystem;  // e.g. "X11, GLX 1.4" or "Wayland, EGL 1.5"
    int configId = 0;
    unsigned long visualId = 0;
    int visualDepth = 0;       // 0 where the window system has no visuals
    std::string bufferFormat;  // what the compositor is handed, where it can be known
    FramebufferTraits traits;
    // The window's size in device pixels, as last created or resized.
    int width = 0;
    int height = 0;
};

// The operations, one implementation per window system.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Looks up the optional entry points (swap control); reports whether the
    // window system can choose configs at all.
    virtual bool loadExtensions() = 0;

    // Creates a surface covering `pane` with a config that honours `request`,
    // shown and sized `width` x `height`; null when no config honours it or
    // the surface cannot be made. Pointer events pass through it to the pane.
    // Sizes here are in device pixels, whatever scale the toolkit lays out at.
    // `onExpose` runs whenever the window system asks for a redraw.
    virtual Drawable *createDrawable(QWidget *pane, const PixelFormatRequest &request, int width,
                                     int height, std::function<void()> onExpose) = 0;
    virtual void destroyDrawable(Drawable *drawable) = 0;
    virtual void resizeDrawable(Drawable *drawable, int width, int height) = 0;
    virtual DrawableFacts drawableFacts(const Drawable *drawable) = 0;
    // The native id of the surface (an X window, or a Wayland object id), for
    // tools that inspect what the display server receives.
    virtual std::uintptr_t nativeWindow(const Drawable *drawable) = 0;

    // A context for `drawable`'s config, sharing objects with `shareWith` if given.
    virtual Context *createContext(Drawable *drawable, Context *shareWith) = 0;
    virtual void destroyContext(Context *context) = 0;
    virtual bool makeCurrent(Drawable *drawable, Context *context) = 0;
    virtual void swapBuffers(Drawable *drawable) = 0;

    // The swap interval a pane runs at: swaps in step with the display that
    // never leave the event loop waiting.
    virtual int pacedSwapInterval() = 0;
    // Sets the swap interval of `drawable`, current with its context, where
    // the driver offers a way to; false otherwise.
    virtual bool setSwapInterval(Drawable *drawable, int interval) = 0;
    // The interval in force, or -1 where the driver cannot tell.
    virtual int swapInterval(Drawable *drawable) = 0;

    // One-line name of the window system and its GL binding, for diagnostics.
    virtual std::string implementationName() = 0;

    // What the display server itself holds for `width` x `height` pixels of
    // the surface from (x, y), after every swap so far, as codes of `bits`
    // bits a channel, rows top first: what the desktop shows, past the
    // framebuffer. false where the window system lets no client read that
    // back (a Wayland compositor keeps its output to itself).
    virtual bool readShownCodes(Drawable *drawable, int x, int y, int width, int height, int bits, PaneCodes &codes)
    {
        (void)drawable, (void)x, (void)y, (void)width, (void)height, (void)bits, (void)codes;
        return false;
    }

    // Contexts share objects only from creation on, so joining means making
    // `joiner` anew as a sibling of `owner`. Sound only while `joiner` holds
    // no objects. On failure `joiner` is left as it was.
    bool shareObjects(Context *owner, Context *&joiner, Drawable *joinerDrawable);
    static bool sharesObjectsWith(const Context *a, const Context *b);
};

// The window system of the toolkit's platform, chosen at the first call:
// Wayland for the "wayland" platform, X11 otherwise.
WindowSystem &windowSystem();

} // namespace glws
