#pragma once

#include <cstdint>

// Has the decoder process quit with DecoderOutOfMemory the moment one of
// DevIL's allocations fails. Without it DevIL turns a failed allocation into
// a failed load, which reads as "not an image". DevIL's allocations are also
// counted against `budgetBytes` (0: none), so that a limit holds even where
// no address-space limit can be set. Every block DevIL gets through it
// starts zeroed. Call it before DevIL allocates anything. (A failed C++
// allocation quits the same way in any case: the decoder's operator new
// does it.)
void quitWhenMemoryRunsOut(std::uint64_t budgetBytes);
