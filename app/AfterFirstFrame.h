#pragma once

#include <functional>

class QObject;
class zpvGLWidget;

// Runs `work` once, from the event loop, as soon as both panes have put a
// frame on the screen: what start-up leaves until then does not hold up the
// window's first picture. Never, while `context` is gone or a pane cannot draw.
void afterFirstFrame(zpvGLWidget *left, zpvGLWidget *right, QObject *context, std::function<void()> work);
