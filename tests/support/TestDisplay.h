#pragma once

// The X server depth a GL test runs against (30 or 24), or 0 for a test
// that runs without a display.
int testDisplayDepth();
