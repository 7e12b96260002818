// Two sides of a ratio timed in turn inside one benchmark's loop, so that
// both see the same moments of a busy machine: when the load moves, it moves
// for both, and their ratio keeps still where two benchmarks run one after
// the other would each meet another load. The benchmark gives each side's
// time per iteration as its counters "ours" and "raw", which
// RatioReporter::printCounterRatio compares.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <vector>

namespace benchalternate {

// CPU time of the whole process: a side may hand work to other threads.
inline double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Elapsed time, for sides that wait on a disk or a server.
inline double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

using TimeSource = double (*)();

// One side's time, summed over the spans between its start and stop: each
// side times only what it measures, not its checks, clean-up or setting up
// (such as dropping a file from the page cache).
class SideClock {
public:
  explicit SideClock(TimeSource now = processCpuSeconds) : mNow(now) {}
  void start() { mStarted = mNow(); }
  void stop() { mSeconds += mNow() - mStarted; }
  double seconds() const { return mSeconds; }

private:
  TimeSource mNow;
  double mStarted = 0;
  double mSeconds = 0;
};

// One side of a comparison: its counter's name and the work it times on
// the clock it is given.
struct Side {
  const char* name;
  std::function<void(benchmark::State&, SideClock&)> run;
};

// Runs every side in every iteration, in an order that rotates by one from
// each iteration to the next (and from one repetition of the benchmark to
// the next, which matters where a repetition runs one iteration), so that
// no side always finds the caches another left. One round before the timed
// ones warms every side: the first window of a kind, the first statement on
// a connection, load what every later one finds ready; the first side runs
// first in it (a later side may replay what the first did). Each side's time
// per iteration becomes the counter of its name. The benchmark's time is all
// sides' time on the clock given, CPU time unless said (UseManualTime).
inline void inTurn(benchmark::State& state, const std::vector<Side>& sides, TimeSource now = processCpuSeconds) {
  SideClock warmUp(now);
  for (const Side& side : sides) side.run(state, warmUp);
  std::vector<SideClock> clocks(sides.size(), SideClock(now));
  // Shared by every benchmark of the program: the rotation goes on where
  // the last repetition left it.
  static size_t first = 0;
  for (auto _ : state) {
    double before = 0;
    for (const SideClock& clock : clocks) before += clock.seconds();
    for (size_t k = 0; k < sides.size(); ++k) {
      const size_t i = (first + k) % sides.size();
      sides[i].run(state, clocks[i]);
    }
    first = (first + 1) % sides.size();
    double after = 0;
    for (const SideClock& clock : clocks) after += clock.seconds();
    state.SetIterationTime(after - before);
  }
  for (size_t i = 0; i < sides.size(); ++i)
    state.counters[sides[i].name] = benchmark::Counter(clocks[i].seconds() * 1e3, benchmark::Counter::kAvgIterations);
}

// Two sides, ours and raw, whose times become the counters "ours" and "raw"
// (RatioReporter::printCounterRatio compares them).
template <class Ours, class Raw>
void alternate(benchmark::State& state, Ours ours, Raw raw, TimeSource now = processCpuSeconds) {
  inTurn(state, {{"ours", ours}, {"raw", raw}}, now);
}

}  // namespace benchalternate
