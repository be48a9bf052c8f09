/*
 * Wraps a real window system so that context creation can be made to fail on demand, while other
 * calls go straight to the wrapped one. A failure name is turned into a kind by
 * contextFailureNamed, and withFailingContexts adds the wrapper only when that kind refuses
 * something. A refusal is a null context, so callers take the same path as when the platform
 * itself cannot make one.
 */
#include "WindowSystemBackends.h"

#include <utility>

namespace glws {

namespace {

// The platform's window system with the contexts a test names refused: those
// for 10-bit or 8-bit surfaces, or every context made to share another's
// objects. Everything else passes through.
class FailingContexts : public WindowSystem {
public:
    // Takes ownership of the wrapped window system, which lives as long as this wrapper does.
    FailingContexts(std::unique_ptr<WindowSystem> inner, ContextFailure failure)
        : inner_(std::move(inner)), failure_(failure)
    {
    }

    bool loadExtensions() override { return inner_->loadExtensions(); }
    Drawable *createDrawable(QWidget *pane, const PixelFormatRequest &request, int width, int height,
                             std::function<void()> onExpose) override
    {
        return inner_->createDrawable(pane, request, width, height, std::move(onExpose));
    }
    void destroyDrawable(Drawable *drawable) override { inner_->destroyDrawable(drawable); }
    void resizeDrawable(Drawable *drawable, int width, int height) override
    {
        inner_->resizeDrawable(drawable, width, height);
    }
    DrawableFacts drawableFacts(const Drawable *drawable) override { return inner_->drawableFacts(drawable); }
    std::uintptr_t nativeWindow(const Drawable *drawable) override { return inner_->nativeWindow(drawable); }

    Context *createContext(Drawable *drawable, Context *shareWith) override
    {
        // Decided before the inner call, so a refused context is never made and nothing has to be
        // undone. The base class's shareObjects also comes through here, and on null it reports
        // false and keeps the joiner's old context.
        if (refused(drawable, shareWith))
            return nullptr;
        return inner_->createContext(drawable, shareWith);
    }
    void destroyContext(Context *context) override { inner_->destroyContext(context); }
    bool makeCurrent(Drawable *drawable, Context *context) override { return inner_->makeCurrent(drawable, context); }
    void swapBuffers(Drawable *drawable) override { inner_->swapBuffers(drawable); }
    int pacedSwapInterval() override { return inner_->pacedSwapInterval(); }
    bool setSwapInterval(Drawable *drawable, int interval) override
    {
        return inner_->setSwapInterval(drawable, interval);
    }
    int swapInterval(Drawable *drawable) override { return inner_->swapInterval(drawable); }
    std::string implementationName() override { return inner_->implementationName(); }
    // Has to be forwarded although the base class has a body for it: that default returns false,
    // which would hide what the inner window system can read.
    bool readShownCodes(Drawable *drawable, int x, int y, int width, int height, int bits, PaneCodes &codes) override
    {
        return inner_->readShownCodes(drawable, x, y, width, height, bits, codes);
    }

private:
    bool refused(Drawable *drawable, Context *shareWith)
    {
        switch (failure_) {
        case ContextFailure::None:
            return false;
        case ContextFailure::Shared:
            return shareWith != nullptr;
        case ContextFailure::TenBit:
        case ContextFailure::EightBit:
            // Goes by the red bits of the config obtained, not by those asked for: with TenBit, a
            // surface that asked for 8 bits but got 10 is refused. A null drawable is left for the
            // inner window system to deal with.
            return drawable
                && inner_->drawableFacts(drawable).traits.redBits == (failure_ == ContextFailure::TenBit ? 10 : 8);
        }
        return false;
    }

    std::unique_ptr<WindowSystem> inner_;
    ContextFailure failure_;
};

} // namespace

// Matches whole names, case included. An unknown or empty name gives None, so a mistyped one
// refuses nothing.
ContextFailure contextFailureNamed(const std::string &name)
{
    if (name == "10bit")
        return ContextFailure::TenBit;
    if (name == "8bit")
        return ContextFailure::EightBit;
    if (name == "share")
        return ContextFailure::Shared;
    return ContextFailure::None;
}

std::unique_ptr<WindowSystem> withFailingContexts(std::unique_ptr<WindowSystem> inner, ContextFailure failure)
{
    // Hands back the same object, so an ordinary run has no extra layer between the panes and the
    // platform.
    if (failure == ContextFailure::None)
        return inner;
    return std::make_unique<FailingContexts>(std::move(inner), failure);
}

} // namespace glws
