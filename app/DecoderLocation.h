#pragma once

#include <QString>

// The decoder program: next to the viewer in the build tree, in the
// installed prefix's libexec folder once installed.
QString decoderProgramPath();
