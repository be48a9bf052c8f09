#pragma once

// corvane --check-depth: shows the Narrow Ramp at zoom 1 in a 10-bit and an
// 8-bit pane, reads both back, from their framebuffers and, on X11, from the
// X server, and prints what each holds and a verdict.
// Returns 0 when the left pane shows 10 bits, 1 when it does not, 2 when
// there is no display. It never shows a box: it is meant for scripts.
int runDepthCheck(int &argc, char **argv);
