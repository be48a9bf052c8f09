#pragma once

#include <sys/types.h>

// Installs the decoder's system call filter on every thread of the calling
// process, after forbidding new privileges (which the kernel requires of an
// unprivileged filter). Allowed: memory management, reading and writing
// descriptors already open, time, thread creation and synchronisation,
// signals to the process itself, reading its limits, exit. Every other call
// fails with EPERM; a call made through another architecture's entry points,
// x32's on x86-64 included, kills the process. `self` is the process's id, the only one it may signal.
// false: the filter is not in place.
bool installDecoderSyscallFilter(pid_t self);
