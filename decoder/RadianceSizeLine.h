#pragma once

#include "ByteSpan.h"

#include <cstddef>

// The size a Radiance file's size line gives, where DevIL reads that line as
// the size it states: "-Y 480 +X 640", each axis once, sides of 1 to 32768
// written as plain digits, nothing more on the line. DevIL scans that line
// with sscanf and keeps whatever its header held before for a field it could
// not read, so a line cut short by a stray byte ("-Y 7" followed by a NUL)
// leaves the width unset, and the rows it decodes then run past the image it
// allocated. The line is found where DevIL looks for it: after the 10 bytes
// it takes as the signature, past the first blank line. false for any other
// line, and where there is none.
struct RadianceSize {
    int width = 0;
    int height = 0;
    std::size_t pixelsAt = 0; // the first byte after the size line
};
bool radianceSizeLine(const ByteSpan &file, RadianceSize &size);
