#pragma once

#include "CompareMode.h"
#include "LevelCount.h"
#include "PaneCode.h"
#include "PictureTexel.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What the pointer reads: the texel under it, the file's value there as the
// texture holds it, and what each pane's framebuffer holds at the pixel that
// shows the texel (no codes where a pane does not show it).
struct PixelReading {
    bool bOverPane = false;                // false until the pointer first came over a pane
    std::optional<TexelPosition> texel;    // none: outside the picture
    std::optional<std::array<float, 4>> file;
    unsigned sourceType = 0;               // GL type enumerant of the file's own samples
    // The reference's value at the texel, where there is a reference that
    // reaches it, and what the panes draw of the two.
    std::optional<std::array<float, 4>> reference;
    CompareMode compareMode = CompareMode::Picture;
    PaneCodes left;
    PaneCodes right;
};

// The readout under the panes, two lines: where, and what each pane holds
// there, the codes compared most, kept short so that they always fit; then
// the file's value, which can run long, e.g.
//   texel 12 300   left 10-bit 650 650 650   right 8-bit 162 162 162
//   file 0.6353 0.6353 0.6353 1.0000 (8-bit 162 162 162 255)
// and, with a reference, its value instead of the file's codes and the
// mode's value, e.g.
//   file 0.2500 0.2500 0.2500 1.0000   ref 0.2510 0.2500 0.2500 1.0000   absolute difference 0.0010 0 0 0
// The widest readings are those without a reference: a line longer than
// those is cut at the window's edge rather than widen the window.
QString readoutText(const PixelReading &reading);

// Readings whose readout lines are as long as any reading's can be, line for
// line, so that the readout can be made room for before the pointer moves.
std::vector<PixelReading> widestReadings();

// What "Copy Pixel Values" puts on the clipboard: one item a line, single
// spaces, file values with 4 decimals, codes as integers, "-" for a pane that
// does not show the texel, a "ref" line with a reference. Empty when there is
// no texel under the pointer.
QString pixelValuesText(const PixelReading &reading);

// The "Pane Levels..." report of both panes, for reading and for copying.
QString paneLevelsText(const PaneLevels &left, const PaneLevels &right);
