#pragma once

#include "DecodeProtocol.h"

// Sets the decoder's resource limits on itself: CPU time, no core files,
// address space, and the size of any file it writes, its result included.
// false: a limit did not take, and the decoder must not go on.
bool limitDecoder(const DecodeLimits &limits);
