// A limit on the size of the files a test step writes, so that tests can
// see a write fail (a full disk) whoever runs them, root included.
#pragma once

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace qrxtest {

// Runs the step while files may hold 4 bytes at most.
inline void withTinyFiles(const std::function<void()>& step) {
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = previous;
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  step();
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);
}

}  // namespace qrxtest
