#pragma once

#include "PixelFormat.h"

#include <cstdint>
#include <functional>
#include <string>

// The window-system operations a GL surface needs, behind opaque handles so
// that only this layer sees GLX and Xlib. Everything runs on the GUI thread
// and uses the toolkit's own X connection.
namespace glws {

struct Drawable;   // a native child window created with the chosen config's visual
struct Context;    // one GL rendering context

// What the chosen config and its window really are.
struct DrawableFacts {
    int configId = 0;
    unsigned long visualId = 0;
    int visualDepth = 0;
    FramebufferTraits traits;
};

// Looks up the optional entry points (swap control) once per call; reports
// whether the window system can choose configs at all.
bool loadExtensions();

// Creates a child of `parentWindow` with a config that honours `request`,
// mapped and sized; null when no config honours it or the window cannot be made.
// `onExpose` runs whenever the window system asks for the window to be redrawn.
Drawable *createDrawable(std::uintptr_t parentWindow, const PixelFormatRequest &request,
                         int width, int height, std::function<void()> onExpose);
void destroyDrawable(Drawable *drawable);
void resizeDrawable(Drawable *drawable, int width, int height);
DrawableFacts drawableFacts(const Drawable *drawable);
// The native window id, for tools that inspect what the screen shows.
std::uintptr_t nativeWindow(const Drawable *drawable);

// A context for `drawable`'s config, sharing objects with `shareWith` if given.
Context *createContext(Drawable *drawable, Context *shareWith);
void destroyContext(Context *context);
bool makeCurrent(Drawable *drawable, Context *context);
void swapBuffers(Drawable *drawable);

// Sets the swap interval where the driver offers a way to; false otherwise.
bool setSwapInterval(Drawable *drawable, int interval);
// The interval in force, or -1 where the driver cannot tell.
int swapInterval(Drawable *drawable);

// Contexts share objects only from creation on, so joining means making
// `joiner` anew as a sibling of `owner`. Sound only while `joiner` holds no
// objects. On failure `joiner` is left as it was.
bool shareObjects(Context *owner, Context *&joiner, Drawable *joinerDrawable);
bool sharesObjectsWith(const Context *a, const Context *b);

// One-line name of the GLX implementation, for diagnostics.
std::string implementationName();

} // namespace glws
