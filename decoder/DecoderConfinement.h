#pragma once

// Confines the decoder process for the rest of its life, once it holds
// everything it needs from outside (its libraries loaded, the file's bytes
// in memory, the result file open): an empty mount and network namespace
// where the kernel allows them, then the system call filter. false: the
// filter is not in place, and the decoder must not look at the file.
bool confineDecoder();
