// The limits a confined child sets on itself before it runs anything from
// outside: CPU time, address space, file size, no core file, and without network no
// socket but a local one (a seccomp filter). Both ways of running confined
// use it: ConfinedRunner's child between fork and exec, and the child a run
// server forks for each run (RunServer.h).
//
// The filter is written for x86-64 and AArch64. On another architecture a
// child without network cannot be confined, and apply() fails.
#pragma once

#include <sys/resource.h>

namespace platform::confinement {

// What the child applies; 0 for a limit not asked.
struct Limits {
  rlim_t cpuSeconds = 0;
  rlim_t memoryBytes = 0;  // RLIMIT_AS
  rlim_t fileBytes = 0;    // RLIMIT_FSIZE: the largest file it may write
  bool noNetwork = false;
};

// Applies the limits to the calling process, with system calls only, so
// that a child of a threaded process may call it between fork and exec.
// False when one of them could not be set: the caller must then not run
// what it was confining.
bool apply(const Limits& limits) noexcept;

}  // namespace platform::confinement
