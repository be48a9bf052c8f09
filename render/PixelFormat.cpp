/*
 * Turns a bit depth into a framebuffer request and picks the best config for it. Configs that miss
 * a hard requirement drop out first, and the rest are ranked by cost. The result is an index into
 * the caller's list.
 */
#include "PixelFormat.h"

#include <tuple>

PixelFormatRequest pixelFormatFor(int bitsPerChannel)
{
    PixelFormatRequest request;
    request.redBits = request.greenBits = request.blueBits = bitsPerChannel;
    request.alphaBits = bitsPerChannel == 10 ? 2 : 8;
    request.depthBits = 24;
    request.doubleBuffer = true;
    return request;
}

namespace {

bool honours(const FramebufferTraits &c, const PixelFormatRequest &r)
{
    return c.rgba && c.drawsToWindow && c.hasVisual
        && c.doubleBuffer == r.doubleBuffer
        && c.redBits == r.redBits && c.greenBits == r.greenBits && c.blueBits == r.blueBits
        && c.alphaBits >= r.alphaBits && c.depthBits >= r.depthBits;
}

// Lower is better: no slow path, nothing unrequested, then the smallest window depth.
auto cost(const FramebufferTraits &c, const PixelFormatRequest &r)
{
    // Tuples compare left to right, so a slow config loses to one that isn't, however well its
    // other sizes fit. The differences can't be negative once honours has passed.
    return std::make_tuple(c.slow, c.alphaBits - r.alphaBits, c.depthBits - r.depthBits,
                           c.stencilBits, c.accumBits, c.samples, c.visualDepth);
}

} // namespace

int chooseFramebuffer(const std::vector<FramebufferTraits> &configs,
                      const PixelFormatRequest &request)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(configs.size()); ++i) {
        if (!honours(configs[i], request))
            continue;
        // Strictly less, so the earlier config wins a tie.
        if (best < 0 || cost(configs[i], request) < cost(configs[best], request))
            best = i;
    }
    return best;
}
