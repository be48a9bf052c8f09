#pragma once

#include <QWidget>

#include <memory>

class zpvGLWidget;
class zpvViewer;

struct PaneLayout {
    int leftWidth = 0;
    int rightWidth = 0;
    int height = 0;
    bool leftWants10Bit = false;
};

// Two panes side by side on one host window, drawing through one renderer in
// the main window's order: both get their contexts, the left one joins the
// right one's object namespace before any object exists, then the host is
// shown. The right pane is resized last, so the renderer's stored viewport is
// the right pane's.
class PanePair {
public:
    // Reports failures through gtest: call it inside ASSERT_NO_FATAL_FAILURE.
    void open(zpvViewer &viewer, const PaneLayout &layout);

    std::unique_ptr<QWidget> host;
    zpvGLWidget *left = nullptr;
    zpvGLWidget *right = nullptr;
};
