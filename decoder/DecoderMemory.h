#pragma once

#include <cstdint>

// Has the decoder process quit with DecoderOutOfMemory the moment an
// allocation fails. Without it DevIL turns a failed allocation into a failed
// load, which reads as "not an image", and a failed C++ allocation aborts,
// which reads as a crash. DevIL's own allocations are also counted against
// `budgetBytes` (0: none), so that a limit holds even where no address-space
// limit can be set. Every block DevIL gets through it starts zeroed. Call it
// before DevIL allocates anything.
void quitWhenMemoryRunsOut(std::uint64_t budgetBytes);
