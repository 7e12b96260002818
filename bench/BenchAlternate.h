// Two sides of a ratio timed in turn inside one benchmark's loop, so that
// both see the same moments of a busy machine: when the load moves, it moves
// for both, and their ratio keeps still where two benchmarks run one after
// the other would each meet another load. The benchmark gives each side's
// time per iteration as its counters "ours" and "raw", which
// RatioReporter::printCounterRatio compares.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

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

// Runs ours(state, clock) and raw(state, clock) in every iteration, ours
// first in the first one (a raw side may replay what ours did) and the order
// swapped every other iteration, so that neither always finds the caches the
// other left. One round before the timed ones warms both sides: the first
// window of a kind, the first statement on a connection, load what every
// later one finds ready. The benchmark's time is both sides' time on the
// clock given, CPU time unless said (UseManualTime).
template <class Ours, class Raw>
void alternate(benchmark::State& state, Ours ours, Raw raw, TimeSource now = processCpuSeconds) {
  SideClock warmUp(now);
  ours(state, warmUp);
  raw(state, warmUp);
  SideClock oursClock(now);
  SideClock rawClock(now);
  bool oursFirst = true;
  for (auto _ : state) {
    const double before = oursClock.seconds() + rawClock.seconds();
    if (oursFirst) {
      ours(state, oursClock);
      raw(state, rawClock);
    } else {
      raw(state, rawClock);
      ours(state, oursClock);
    }
    oursFirst = !oursFirst;
    state.SetIterationTime(oursClock.seconds() + rawClock.seconds() - before);
  }
  state.counters["ours"] = benchmark::Counter(oursClock.seconds() * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["raw"] = benchmark::Counter(rawClock.seconds() * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace benchalternate
