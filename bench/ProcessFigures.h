#pragma once

// What a benchmark reads about its own process from /proc.
#include <sys/types.h>

class QProcess;

// Resident size now, in MiB: of this process, or of process `pid`.
double residentMiB();
double residentMiBOf(pid_t pid);

// Descriptors open in this process.
int openDescriptors();

// Processes whose parent is this one, exited ones not yet reaped included.
int childProcesses();

// Stops a child program: asks it to end, and after five seconds makes it.
void stopChild(QProcess &child);
