#pragma once

#include "CompareFigures.h"
#include "PictureTexel.h"

#include <functional>
#include <optional>
#include <utility>

class zpvGLWidget;

// The rectangle of texels a Shift+left drag selects: outlined in both panes,
// kept on its texels under zoom and pan, what the statistics and the
// comparison figures are taken over. A Shift-click or Esc clears it.
class RegionSelection {
public:
    RegionSelection(zpvGLWidget *left, zpvGLWidget *right) : pLeft(left), pRight(right) {}

    // A Shift+left press on `texel`, a move of that drag onto another texel,
    // and its release: a release on the texel pressed, the pointer never
    // having left it, was a click, and clears the region.
    void press(TexelPosition texel);
    void moveTo(TexelPosition texel);
    void release(std::optional<TexelPosition> texel);
    bool selecting() const { return anchor.has_value(); }
    // true when there was a region to clear.
    bool clear();

    const std::optional<TexelRect> &region() const { return rect; }
    // Told after each change of the region.
    void setListener(std::function<void()> listener) { fnChanged = std::move(listener); }

private:
    void set(std::optional<TexelRect> region);

    zpvGLWidget *pLeft;
    zpvGLWidget *pRight;
    std::optional<TexelPosition> anchor;
    bool bMoved = false;
    std::optional<TexelRect> rect;
    std::function<void()> fnChanged;
};
