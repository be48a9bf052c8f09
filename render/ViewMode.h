#pragma once

// How a surface places the shared picture. The two half views together show
// one picture split at its centre across two panes.
enum ViewMode : int {
    ViewWhole = 0,
    ViewLeftHalf = 1,
    ViewRightHalf = 2,
};
