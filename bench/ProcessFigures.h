#pragma once

// What a benchmark reads about its own process from /proc.
#include <sys/types.h>

// Resident size now, in MiB.
double residentMiB();

// Descriptors open in this process.
int openDescriptors();

// Processes whose parent is this one, exited ones not yet reaped included.
int childProcesses();
