// Two sides of a ratio timed in turn inside one benchmark's loop, so that
// both see the same moments of a busy machine: when the load moves, it moves
// for both, and their ratio keeps still where two benchmarks run one after
// the other would each meet another load. The benchmark gives each side's
// time per iteration as its counters "ours" and "raw", and every timed
// iteration's times go to a log that RatioReporter takes once the
// benchmark's repetitions are reported: printCounterRatio counts the pair
// by the median of its per-iteration ratios, so that each ratio compares two
// sides that met the same load.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>
#include <utility>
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

// The sides timed in turn by the benchmark running now, over all its
// repetitions: their names, each timed iteration's seconds per side (in the
// sides' order), and where the rotation of their order stands.
struct InTurnLog {
  std::vector<std::string> names;
  std::vector<std::vector<double>> iterations;
  size_t rotation = 0;
};

inline InTurnLog& pendingLog() {
  static InTurnLog log;
  return log;
}

// The log of the benchmark whose repetitions have all run, taken by the
// reporter; the next benchmark starts a log and a rotation of its own.
inline InTurnLog takeLog() { return std::exchange(pendingLog(), InTurnLog{}); }

// Runs every side in every iteration, in an order that rotates by one from
// each iteration to the next and from one repetition of the benchmark to
// the next (which matters where a repetition runs one iteration), so that
// no side always finds the caches another left. The rotation is the
// benchmark's own and starts with its first side, so a later side may
// replay what the first did in the benchmark's first round. One round
// before the timed ones of each repetition, in the order its first timed
// round takes, warms every side: the first window of a kind, the first
// statement on a connection, load what every later one finds ready. Each
// side's time per iteration becomes the counter of its name. The
// benchmark's time is all sides' time on the clock given, CPU time unless
// said (UseManualTime).
inline void inTurn(benchmark::State& state, const std::vector<Side>& sides, TimeSource now = processCpuSeconds) {
  InTurnLog& log = pendingLog();
  std::vector<std::string> names;
  for (const Side& side : sides) names.emplace_back(side.name);
  if (log.names != names) log = InTurnLog{names, {}, 0};
  const size_t count = sides.size();
  SideClock warmUp(now);
  for (size_t k = 0; k < count; ++k) sides[(log.rotation + k) % count].run(state, warmUp);
  std::vector<SideClock> clocks(count, SideClock(now));
  for (auto _ : state) {
    std::vector<double> before(count);
    for (size_t i = 0; i < count; ++i) before[i] = clocks[i].seconds();
    for (size_t k = 0; k < count; ++k) {
      const size_t i = (log.rotation + k) % count;
      sides[i].run(state, clocks[i]);
    }
    log.rotation = (log.rotation + 1) % count;
    std::vector<double> spent(count);
    double all = 0;
    for (size_t i = 0; i < count; ++i) {
      spent[i] = clocks[i].seconds() - before[i];
      all += spent[i];
    }
    log.iterations.push_back(std::move(spent));
    state.SetIterationTime(all);
  }
  for (size_t i = 0; i < count; ++i)
    state.counters[sides[i].name] = benchmark::Counter(clocks[i].seconds() * 1e3, benchmark::Counter::kAvgIterations);
}

// Two sides, ours and raw, whose times become the counters "ours" and "raw"
// (RatioReporter::printCounterRatio compares them).
template <class Ours, class Raw>
void alternate(benchmark::State& state, Ours ours, Raw raw, TimeSource now = processCpuSeconds) {
  inTurn(state, {{"ours", ours}, {"raw", raw}}, now);
}

}  // namespace benchalternate
