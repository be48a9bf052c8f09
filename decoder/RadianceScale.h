#pragma once

#include "ByteSpan.h"

// DevIL reads a Radiance RGBE mantissa m as m / 255 of its exponent's step,
// the reference reader as (m + 0.5) / 256: up to 0.4 per cent too bright,
// four 10-bit levels near white. For a Radiance file DevIL has decoded into
// its current image, puts every value where the reference reader does. The
// shared exponent is recovered from each pixel's largest value.
void mendRadianceScale(const ByteSpan &file);
