#include "GlWindowSystem.h"

#include "WindowSystemBackends.h"

#include <QGuiApplication>

#include <cstdlib>
#include <utility>

namespace glws {

WindowSystem &windowSystem()
{
    // The toolkit picks its platform once, before any widget exists, and so
    // does this layer: a Wayland client has no X display to speak GLX to.
    // Never destroyed: the display connection it holds objects on is gone by
    // the time statics are.
    static WindowSystem *const chosen = [] {
        std::unique_ptr<WindowSystem> platform = QGuiApplication::platformName() == QLatin1String("wayland")
                                                   ? makeWaylandEglWindowSystem()
                                                   : makeGlxWindowSystem();
        const char *failure = std::getenv("CORVANE_TEST_FAIL_CONTEXT");
        return withFailingContexts(std::move(platform), contextFailureNamed(failure ? failure : "")).release();
    }();
    return *chosen;
}

bool WindowSystem::shareObjects(Context *owner, Context *&joiner, Drawable *joinerDrawable)
{
    if (!owner || !joiner || !joinerDrawable)
        return false;
    Context *replacement = createContext(joinerDrawable, owner);
    if (!replacement)
        return false;
    destroyContext(joiner);
    joiner = replacement;
    return true;
}

bool WindowSystem::sharesObjectsWith(const Context *a, const Context *b)
{
    return a && b && a->shareGroup == b->shareGroup;
}

} // namespace glws
