#pragma once

#include <cstdint>
#include <string>

// A code of `bits` bits widened to 16 by repeating its top bits below it, so
// that 0 stays 0 and the largest code becomes 65535: for 10 bits,
// (c << 6) | (c >> 4).
std::uint16_t widenedCode(int code, int bits);

// Marks a PNG of RGB samples as holding only `bits` significant bits in each
// channel: an sBIT chunk right after the header. false, and `png` as it was,
// when `png` does not start with a PNG signature and header.
bool markSignificantBits(std::string &png, int bits);
