#pragma once

// The depth a GL test runs against (30: 10-bit configs offered, 24: none),
// or 0 for a test that runs without a display.
int testDisplayDepth();

// Whether that display is a Wayland compositor rather than an X server.
bool testOnWayland();
