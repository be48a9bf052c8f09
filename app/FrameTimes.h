#pragma once

class zpvGLWidget;
class zpvViewer;

// With CORVANE_FRAME_TIMES set in the environment, `pane` notes each frame it
// puts on the screen on standard error, as
//   frame <CLOCK_MONOTONIC nanoseconds> <images the renderer has taken> <pane>
// so that whoever started the viewer can tell when the start-up's grey quad
// and the first picture reached the screen, on the same clock as its own.
// Without the variable it does nothing.
void noteFrameTimes(zpvGLWidget *pane, const zpvViewer *viewer);

// With the same variable, notes that start-up has reached `stage`, as
//   stage <CLOCK_MONOTONIC nanoseconds> <stage>
// so that the time before the first frame can be told apart; an open notes
// its own stages too (the size noted, its storage made, the decoder's end,
// the picture taken).
void noteStartupStage(const char *stage);
