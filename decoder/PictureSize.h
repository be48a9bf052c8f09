#pragma once

#include "ByteSpan.h"

// The size a picture will decode to, read from the header of the formats
// whose every decoder here delivers exactly the size the header gives: PNG
// (its IHDR chunk) and JPEG (its start-of-frame marker). false for any other
// file, and for a header that is cut short or gives no size.
bool pictureSizeFromHeader(const ByteSpan &file, int &width, int &height);
