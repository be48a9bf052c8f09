#pragma once

#include "ByteSpan.h"
#include "RadianceSizeLine.h"

// Whether DevIL's Radiance reader gets through a file's rows without
// spinning, walked over the bytes the way that reader takes them. Its
// reader of old-style rows repeats the pixel before when a row starts with a
// run count: it copies from before its row buffer, and for a count of 0 it
// loops for good without reading another byte. No sound file starts a row
// so, as there is nothing yet to repeat; false for one that does. Rows that
// run past the end of the file are no concern here: DevIL then reads past
// the end, and the file is turned down for that.
bool devilGetsThroughRadianceRows(const ByteSpan &file, const RadianceSize &size);
