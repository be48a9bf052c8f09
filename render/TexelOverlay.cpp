/*
 * Draws a grid and each texel's three colour codes over a magnified picture. It works out which
 * pixels and texels are shown, reads the codes back one pixel row at a time, and only then draws,
 * since its own lines and digits would otherwise end up in the codes. Grid and digits all go out
 * as quads between one glBegin and glEnd, so the helpers only set colours and emit vertices.
 */
#include "TexelOverlay.h"

#include "FramebufferCodes.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Digits 0 to 9 on a 3 x 5 grid, rows top first, the top-left cell in bit 14.
constexpr unsigned kDigitGlyphs[10] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111,
};
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;
// Cells of a glyph plus one blank cell after it and below it.
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kLineAdvance = kGlyphHeight + 1;

void cellQuad(float x, float y, float size)
{
    glVertex2f(x, y);
    glVertex2f(x + size, y);
    glVertex2f(x + size, y + size);
    glVertex2f(x, y + size);
}

// Takes values of 0 and up: a minus sign has no glyph.
void drawNumber(int value, float centreX, float top, float cell)
{
    const std::string digits = std::to_string(value);
    // Leaves out the blank cell after the last digit, so the number centres on its ink: three
    // digits take 3 * 4 - 1 = 11 cells.
    const float width = (float(digits.size()) * kAdvance - 1) * cell;
    float x = centreX - width / 2;
    for (char c : digits) {
        const unsigned glyph = kDigitGlyphs[c - '0'];
        // Row 0, column 0 tests bit 14, and row 4, column 2 tests bit 0.
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                if (glyph & (1u << (14 - (row * kGlyphWidth + column))))
                    cellQuad(std::floor(x) + column * cell, top + row * cell, cell);
        // x keeps its fraction and is floored only for drawing, so rounding doesn't build up from
        // digit to digit.
        x += kAdvance * cell;
    }
}

// Black on light texels, white on dark ones.
void contrastingColour(const PaneCode &code, int bits)
{
    const float max = float((1 << bits) - 1);
    // Weighted by how bright each channel looks: full green alone gives 0.72 and black ink, full
    // red alone 0.21 and white ink.
    const float light = (0.2126f * code.r + 0.7152f * code.g + 0.0722f * code.b) / max;
    const float ink = light > 0.5f ? 0.0f : 1.0f;
    glColor4f(ink, ink, ink, 1.0f);
}

// The codes at the centre of every texel shown, rows of texels top first;
// one read of a pixel row per row of texels.
std::vector<PaneCode> codesAtTexelCentres(const PlacedTexture &texture, const PixelRect &pixels,
                                          const PixelRect &texels, int &bits)
{
    std::vector<PaneCode> codes;
    codes.reserve(std::size_t(texels.width) * texels.height);
    for (int ty = texels.y; ty < texels.y + texels.height; ++ty) {
        // A texel cut by the pane's edge can have its centre outside the pane; the nearest covered
        // pixel stands in for it.
        const int row = std::clamp(pixelShowingTexel(texture, {texels.x, ty}).y, pixels.y,
                                   pixels.y + pixels.height - 1);
        const PaneCodes read = readPaneCodes({pixels.x, row, pixels.width, 1});
        // Each row overwrites this, so the last row read decides whether the caller draws.
        bits = read.bits;
        for (int tx = texels.x; tx < texels.x + texels.width; ++tx) {
            const int column = std::clamp(pixelShowingTexel(texture, {tx, ty}).x, pixels.x,
                                          pixels.x + pixels.width - 1);
            // A failed read still adds an entry, because the caller finds codes by their position
            // in the list. The row was read from pixels.x on, so the column counts from there.
            codes.push_back(read.codes.empty() ? PaneCode{} : read.codes[std::size_t(column - pixels.x)]);
        }
    }
    return codes;
}

} // namespace

void drawTexelOverlay(const PlacedTexture &texture, int paneWidth, int paneHeight)
{
    const PixelRect pixels = picturePixels(texture, paneWidth, paneHeight);
    const PixelRect texels = texelsShown(texture, pixels);
    if (texels.empty())
        return;
    int bits = 0;
    const std::vector<PaneCode> codes = codesAtTexelCentres(texture, pixels, texels, bits);
    // A depth of 0 would also make contrastingColour divide by 0.
    if (bits <= 0)
        return;

    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    // Measured across the width but used down the height too, which relies on both sides having
    // the same scale.
    const float perTexel = (texture.place.right - texture.place.left) / float(texture.width);
    glBegin(GL_QUADS);
    // The grid on the first pixel column and row of every texel but the first.
    glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
    for (int tx = texels.x + 1; tx < texels.x + texels.width; ++tx) {
        // Floored so that the line fills one whole pixel column instead of straddling two.
        const float x = std::floor(texture.place.left + tx * perTexel);
        glVertex2f(x, float(pixels.y));
        glVertex2f(x + 1, float(pixels.y));
        glVertex2f(x + 1, float(pixels.y + pixels.height));
        glVertex2f(x, float(pixels.y + pixels.height));
    }
    for (int ty = texels.y + 1; ty < texels.y + texels.height; ++ty) {
        const float y = std::floor(texture.place.top + ty * perTexel);
        glVertex2f(float(pixels.x), y);
        glVertex2f(float(pixels.x + pixels.width), y);
        glVertex2f(float(pixels.x + pixels.width), y + 1);
        glVertex2f(float(pixels.x), y + 1);
    }
    // Red, green and blue codes, one line each, centred in the texel.
    const float cell = std::max(1.0f, std::floor(perTexel / 24.0f));
    // Three lines of 6 cells less the last gap make 17 cells; at 48 pixels per texel a cell is 2
    // pixels and the block 34.
    const float blockHeight = (3 * kLineAdvance - 1) * cell;
    for (int ty = 0; ty < texels.height; ++ty)
        for (int tx = 0; tx < texels.width; ++tx) {
            // The codes start at the first texel shown, while positions in the pane count from the
            // picture's corner, hence texels.x and texels.y below.
            const PaneCode &code = codes[std::size_t(ty) * texels.width + tx];
            const float centreX = texture.place.left + (texels.x + tx + 0.5f) * perTexel;
            const float top = std::floor(texture.place.top + (texels.y + ty + 0.5f) * perTexel - blockHeight / 2);
            contrastingColour(code, bits);
            const int values[] = {code.r, code.g, code.b};
            for (int line = 0; line < 3; ++line)
                drawNumber(values[line], centreX, top + line * kLineAdvance * cell, cell);
        }
    glEnd();
    // Texturing is on afterwards whatever it was before, and program 0 stays in use.
    glEnable(GL_TEXTURE_2D);
}
