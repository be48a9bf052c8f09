#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace glws {

// Loading the GL driver's libraries and setting it up for the display is most
// of what a window system's first call costs (relocating the software
// rasteriser's compiler alone takes tens of milliseconds), and none of it
// waits for the window. This runs that first call on a thread of its own
// while the window is still being built; the panes' first call waits for it
// rather than doing the same work beside it.
class DriverLoadAhead {
public:
    // No thread where there is nothing to load.
    explicit DriverLoadAhead(std::function<void()> load)
    {
        if (load)
            loader_ = std::thread(std::move(load));
    }
    ~DriverLoadAhead() { finish(); }
    DriverLoadAhead(const DriverLoadAhead &) = delete;
    DriverLoadAhead &operator=(const DriverLoadAhead &) = delete;

    // Before any other call that would set the driver up.
    void finish()
    {
        if (loader_.joinable())
            loader_.join();
    }

private:
    std::thread loader_;
};

} // namespace glws
