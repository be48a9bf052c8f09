/*
 * Draws the viewer's picture at one pixel per texel into an off-screen 16-bit buffer and collects
 * it as tightly packed RGB, top row first. Pictures larger than the buffer are drawn tile by tile,
 * with the viewer's own size, zoom and pan changed for each tile. These are read before the first
 * tile and put back after the last, so the viewer's GL context must be current throughout.
 */
#include "DisplayedPicture.h"

#include "ViewMode.h"
#include "zpvViewer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace {

// A 16-bit colour buffer to draw into, bound while it lives; the buffer bound
// before comes back after.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height)
    {
        // Read before anything is bound, since the destructor returns to this framebuffer.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPrevious);
        glGenFramebuffers(1, &nFramebuffer);
        glGenRenderbuffers(1, &nColour);
        glBindRenderbuffer(GL_RENDERBUFFER, nColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA16, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, nFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, nColour);
        bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenTarget()
    {
        // The earlier framebuffer is bound first: deleting the bound one would fall back to
        // framebuffer 0, which need not be the one the caller had.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nPrevious));
        glDeleteFramebuffers(1, &nFramebuffer);
        glDeleteRenderbuffers(1, &nColour);
    }
    OffscreenTarget(const OffscreenTarget &) = delete;
    OffscreenTarget &operator=(const OffscreenTarget &) = delete;
    bool complete() const { return bComplete; }

private:
    GLint nPrevious = 0;
    GLuint nFramebuffer = 0;
    GLuint nColour = 0;
    bool bComplete = false;
};

// The longest side the driver draws and stores off screen.
int driverTileSide()
{
    // Starting from 0 makes a failed query yield a side of 0, which the caller turns down.
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({renderbuffer, viewport[0], viewport[1]});
}

} // namespace

bool renderDisplayedPicture(zpvViewer &viewer, DisplayedPicture &out, int tileSide)
{
    if (!viewer.glReady() || !viewer.hasImage() || !viewer.shaderReady()
        || (epoxy_gl_version() < 30 && !epoxy_has_gl_extension("GL_ARB_framebuffer_object")))
        return false;
    const int side = std::min(tileSide, driverTileSide());
    if (side <= 0)
        return false;
    const int width = viewer.textureWidth();
    const int height = viewer.textureHeight();
    const float zoom = viewer.zoom();
    const float panX = viewer.panX();
    const float panY = viewer.panY();
    const int viewportWidth = viewer.viewportWidth();
    const int viewportHeight = viewer.viewportHeight();
    GLint paneViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, paneViewport);

    out.width = width;
    out.height = height;
    out.rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    bool drawn = true;
    {
        // No larger than one tile needs; tiles at the right and bottom edges may use only part of
        // it. If the buffer is incomplete, no tile is drawn, the view is still restored and the
        // output stays all zeros.
        OffscreenTarget target(std::min(side, width), std::min(side, height));
        drawn = target.complete();
        std::vector<std::uint16_t> tile;
        // Rows are read without padding: a tile 3 pixels wide has rows of 18 bytes, which the
        // default alignment of 4 would stretch to 20, past what the vector holds.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int ty = 0; drawn && ty < height; ty += side)
            for (int tx = 0; tx < width; tx += side) {
                const int tw = std::min(side, width - tx);
                const int th = std::min(side, height - ty);
                // At zoom 1 with texel (tx, ty) on the tile's top-left pixel:
                // every pixel centre lies on one texel's centre.
                viewer.resizeGL(tw, th);
                // With no pan, the placement shows where the picture's corner falls in a tile of
                // this size; the second call pans by what is missing. If left is -372 and tx is
                // 256, the pan is 116 and the corner lands at -256, which puts texel 256 on pixel
                // 0. The vertical signs are reversed because that pan counts upwards while top
                // counts downwards.
                viewer.restoreView(1.0f, 0.0f, 0.0f);
                const PicturePlace centred = viewer.placedIn(tw, ViewWhole).place;
                viewer.restoreView(1.0f, -float(tx) - centred.left, centred.top + float(ty));
                viewer.draw(ViewWhole);
                tile.resize(std::size_t(tw) * std::size_t(th) * 3);
                glReadPixels(0, 0, tw, th, GL_RGB, GL_UNSIGNED_SHORT, tile.data());
                // GL's rows go up from the bottom.
                for (int y = 0; y < th; ++y)
                    std::memcpy(&out.rgb[(std::size_t(ty + y) * std::size_t(width) + std::size_t(tx)) * 3],
                                &tile[std::size_t(th - 1 - y) * std::size_t(tw) * 3],
                                std::size_t(tw) * 3 * sizeof(std::uint16_t));
            }
    }
    // By now the target is gone and the earlier framebuffer bound again. The viewport is set
    // explicitly after the resize, so that it is exactly the rectangle read at the start, offset
    // included.
    viewer.resizeGL(viewportWidth, viewportHeight);
    glViewport(paneViewport[0], paneViewport[1], paneViewport[2], paneViewport[3]);
    viewer.restoreView(zoom, panX, panY);
    return drawn;
}
