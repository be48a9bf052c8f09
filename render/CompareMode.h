#pragma once

// What both panes draw of the picture (A) and its reference (B), in the
// order the shader numbers them. The differences are taken of the two
// textures' values, before the threshold and scale.
enum class CompareMode {
    Picture,     // A
    Reference,   // B
    Wipe,        // A left of a texel column, B from it on
    Difference,  // 0.5 + (A - B)
    Absolute,    // |A - B|
    Relative,    // |A - B| / (|B| + 0.01)
};
