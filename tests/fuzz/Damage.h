#pragma once

// Damaged copies of a seed image. Each is one kind of damage, drawn from a
// random source: the same source state gives the same bytes on every run.
#include "SeedImages.h"

#include <random>

enum class DamageKind {
    BitFlips,        // a few single bits, mostly in the header
    ByteOverwrite,   // short runs set to 0x00, 0xFF, 0x7F, 0x80 or noise
    Truncation,      // cut off at a random point
    HeaderExtreme,   // a size, offset or count set to an extreme
    RepeatedChunk,   // a chunk written several times over
};
constexpr int kDamageKinds = 5;

const char *damageName(DamageKind kind);

QByteArray damage(const SeedImage &seed, DamageKind kind, std::mt19937 &random);
