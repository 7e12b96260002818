// The Qt-side implementation of platform::Processes: a QProcess whose child
// sets its own limits between fork and exec (setrlimit, and a seccomp
// filter that refuses sockets when the run has no network), fed its input
// and read within the run's time and output bounds.
//
// The filter is written for x86-64 and AArch64. On another architecture a
// run without network cannot be confined, and its child exits with
// ConfinedResult::kNotConfined instead of running the program.
#pragma once

#include "platform/Services.h"

namespace platform {

class ConfinedRunner final : public Processes {
public:
  ConfinedResult runConfined(const ConfinedRun& run) override;
};

}  // namespace platform
