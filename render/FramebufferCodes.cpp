/*
 * Reads a rectangle of the back buffer into integer codes, choosing the pixel type from the depth
 * of the red channel. readPaneCodes checks the rectangle and the depth, takes the pane height from
 * the GL viewport, and hands readRows a decoder for the chosen packing. It needs a current context
 * whose viewport covers the pane, and it leaves the read buffer and pack alignment changed.
 */
#include "FramebufferCodes.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace {

PaneCode unpack2101010(std::uint32_t p)
{
    // Red sits in the low ten bits and the top two bits are dropped, so 0x00100401 gives 1, 1, 1.
    return {int(p & 0x3ffu), int((p >> 10) & 0x3ffu), int((p >> 20) & 0x3ffu)};
}

// Reads bottom-up rows into top-down codes through `decode`, one pixel of
// `Pixel` at a time.
template <typename Pixel, typename Decode>
void readRows(const PixelRect &rect, int paneHeight, GLenum type, int components, Decode decode, PaneCodes &out)
{
    std::vector<Pixel> pixels(std::size_t(rect.width) * rect.height * components);
    // GL counts rows from the bottom: in a pane 600 high, a rectangle at y 10 and 20 high starts
    // at GL row 570.
    glReadPixels(rect.x, paneHeight - rect.y - rect.height, rect.width, rect.height, GL_RGBA, type, pixels.data());
    out.codes.resize(std::size_t(rect.width) * rect.height);
    for (int row = 0; row < rect.height; ++row) {
        const Pixel *from = pixels.data() + std::size_t(rect.height - 1 - row) * rect.width * components;
        PaneCode *to = out.codes.data() + std::size_t(row) * rect.width;
        for (int x = 0; x < rect.width; ++x)
            to[x] = decode(from + std::size_t(x) * components);
    }
}

} // namespace

int framebufferBits()
{
    GLint red = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    return red;
}

PaneCodes readPaneCodes(const PixelRect &rect)
{
    PaneCodes out;
    if (rect.empty())
        return out;
    out.bits = framebufferBits();
    // A depth outside 1 to 16 returns with only the bits filled in and no pixels read.
    if (out.bits <= 0 || out.bits > 16)
        return out;
    out.width = rect.width;
    out.height = rect.height;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int paneHeight = viewport[3];
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (out.bits == 10) {
        readRows<std::uint32_t>(rect, paneHeight, GL_UNSIGNED_INT_2_10_10_10_REV, 1,
                                [](const std::uint32_t *p) { return unpack2101010(*p); }, out);
    } else if (out.bits == 8) {
        readRows<std::uint8_t>(rect, paneHeight, GL_UNSIGNED_BYTE, 4,
                               [](const std::uint8_t *p) { return PaneCode{p[0], p[1], p[2]}; }, out);
    } else {
        // Any other depth: 16 bits a channel hold it, and GL widens a code by
        // repeating its bits, which scaling back undoes exactly.
        const std::uint32_t max = (1u << out.bits) - 1;
        readRows<std::uint16_t>(
            rect, paneHeight, GL_UNSIGNED_SHORT, 4,
            [max](const std::uint16_t *p) {
                // Adding 32767 rounds to nearest: the 5-bit code 16 widens to 33825, and (33825 *
                // 31 + 32767) / 65535 is 16 again. Even at 16 bits the sum stays below 2^32.
                auto scaled = [max](std::uint16_t v) { return int((v * max + 32767u) / 65535u); };
                return PaneCode{scaled(p[0]), scaled(p[1]), scaled(p[2])};
            },
            out);
    }
    return out;
}
