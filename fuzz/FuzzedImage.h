#pragma once

// What the fuzz targets that decode into DevIL's image 0 share.
#include "HalfFloat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Stops the run as a crash would, naming the property an input broke, so
// that libFuzzer keeps the input.
void requireThat(bool holds, const char *property);

// DevIL set up as the decoder process sets it up, its memory zeroed included,
// once per run.
void useImageLibrary();

// Image 0 as the hand-over takes it after a decoder said it decoded: its
// size matches its description, and every row is converted to RGBA halves,
// which reads every byte (a buffer shorter than the description shows as a
// sanitizer finding). false: the hand-over turned the image down.
bool handOverOfImage0(std::vector<Half> &halves);

// Pictures of more pixels than this are left out: their paths through a
// reader are those of smaller ones, and under the sanitizers each costs
// seconds of allocating, copying and converting blank pixels.
constexpr std::uint64_t kMaxFuzzedPixels = std::uint64_t(1) << 22;

// Whether every half lies in 0..1, as each channel a reader normalises must.
bool allWithinUnitRange(const std::vector<Half> &halves);
