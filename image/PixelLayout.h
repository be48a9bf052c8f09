#pragma once

#include <cstdint>

// Sizes of the pixel layouts a texture upload takes (GL enumerants, which
// DevIL shares). Zero for anything else.
int componentCount(unsigned format);
int componentBytes(unsigned type);
std::uint64_t imageByteCount(int width, int height, unsigned format, unsigned type);
