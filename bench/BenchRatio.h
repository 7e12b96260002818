// The reporter every benchmark program uses: Google Benchmark's console
// output, then one line per comparison giving our time over the raw C
// API's time, with the goal it must meet. bench/run-all gathers those lines
// ("ratio …: met" or "…: NOT MET") into its closing summary. Work done inside the process is
// compared on CPU time, which other work on a shared machine disturbs far
// less than wall time; work done by a server is compared on wall time. A
// program that compares both kinds names the clock of each ratio.
//
// A benchmark run several times (Repetitions, or bench/run-all's
// --benchmark_repetitions) counts by its median repetition, or by its
// fastest with fastestRepetition; each ratio line also gives the spread of
// the ratios of the paired repetitions, so that one noisy run shows as noise.
//
// Two sides timed in turn inside one benchmark's loop (so that both see the
// same moments of a busy machine) are compared through that benchmark's
// counters: printCounterRatio, which counts the pair by the median of its
// per-iteration ratios (each side's best taken on its own would compare
// moments the machine treated differently).
#pragma once

#include "BenchAlternate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchratio {

enum class Clock { Cpu, Wall };

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // With fastestRepetition, a benchmark run several times counts by its
  // fastest repetition: the one a busy machine disturbed least, on both
  // sides of a ratio alike.
  explicit RatioReporter(Clock clock = Clock::Wall, bool fastestRepetition = false)
      : mClock(clock), mFastest(fastestRepetition) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // The sides a benchmark timed in turn, logged over all its repetitions,
    // which are reported together.
    benchalternate::InTurnLog log = benchalternate::takeLog();
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate || log.iterations.empty()) continue;
      mInTurn[run.benchmark_name()] = std::move(log);
      log = {};
    }
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
      const double iterations = static_cast<double>(run.iterations);
      mCpuSeconds[run.benchmark_name()].push_back(run.cpu_accumulated_time / iterations);
      mWallSeconds[run.benchmark_name()].push_back(run.real_accumulated_time / iterations);
      for (const auto& [name, counter] : run.counters)
        mCounters[counterKey(run.benchmark_name(), name)].push_back(counter);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "ours / raw" and whether it is within the goal; false when not
  // (or when either side did not run).
  bool printRatio(const std::string& ours, const std::string& raw, double goal) {
    return printRatio(ours, raw, goal, mClock);
  }
  bool printRatio(const std::string& ours, const std::string& raw, double goal, Clock clock) {
    return printRuns(ours + " / " + raw, runsOf(ours, clock), runsOf(raw, clock), goal, clock);
  }

  // The ratio of two sides of one benchmark timed in turn: the median of
  // their ratios in each timed iteration, with the spread of those ratios
  // (bench/BenchAlternate.h logs them). A benchmark that set the two
  // counters some other way is compared through them, each the time of one
  // side per iteration on that clock: "benchmark: ours / raw".
  bool printCounterRatio(const std::string& benchmark, const std::string& ours, const std::string& raw, double goal,
                         Clock clock) {
    const std::string what = benchmark + ": " + ours + " / " + raw;
    if (const std::optional<Runs> ratios = pairedRatios(benchmark, ours, raw))
      return printRatioOf(what, median(*ratios), spreadOf(*ratios, "iteration"), goal, clock);
    return printRuns(what, countersOf(benchmark, ours), countersOf(benchmark, raw), goal, clock);
  }

  // The counted ratio of two sides timed in turn, as printCounterRatio
  // counts it; 0 when they were not measured.
  double counterRatioOf(const std::string& benchmark, const std::string& ours, const std::string& raw) const {
    if (const std::optional<Runs> ratios = pairedRatios(benchmark, ours, raw)) return median(*ratios);
    return ratioOfRuns(countersOf(benchmark, ours), countersOf(benchmark, raw));
  }

  // A counter's counted value over the runs (as a ratio counts it); 0 when
  // the benchmark did not run.
  double counterOf(const std::string& benchmark, const std::string& counter) const {
    return counted(countersOf(benchmark, counter));
  }

  // A benchmark's counted seconds per iteration on the clock; 0 when it did
  // not run.
  double secondsOf(const std::string& name, Clock clock) const { return counted(runsOf(name, clock)); }

  // The ratio alone, for a figure printed beside a goal; 0 when either
  // side did not run.
  double ratioOf(const std::string& ours, const std::string& raw, Clock clock) const {
    return ratioOfRuns(runsOf(ours, clock), runsOf(raw, clock));
  }

  // A ratio measured outside Google Benchmark (a memory figure), printed
  // in the same form; a figure not measured (0 or less) counts as such.
  bool printFigureRatio(const std::string& what, double ours, double base, const char* unit, double goal) {
    if (ours <= 0 || base <= 0) {
      std::printf("ratio %s: not measured\n", what.c_str());
      mUnmeasured = true;
      return false;
    }
    const double ratio = ours / base;
    std::printf("ratio %s = %.2f (%.0f / %.0f %s, goal <= %.2f): %s\n", what.c_str(), ratio, ours, base, unit, goal,
                ratio <= goal ? "met" : "NOT MET");
    return ratio <= goal;
  }

  // The program's exit status: 0 once every ratio was measured, whether or
  // not it met its goal (a goal missed is a finding, shown in the line and
  // in run-all's summary, not a failed run); 1 when one could not be.
  int exitStatus() const { return mUnmeasured ? 1 : 0; }

private:
  using Runs = std::vector<double>;

  static std::string counterKey(const std::string& benchmark, const std::string& counter) {
    return benchmark + '\n' + counter;
  }

  const Runs& countersOf(const std::string& benchmark, const std::string& counter) const {
    static const Runs none;
    const auto found = mCounters.find(counterKey(benchmark, counter));
    return found == mCounters.end() ? none : found->second;
  }

  double ratioOfRuns(const Runs& ours, const Runs& raw) const {
    const double a = counted(ours);
    const double b = counted(raw);
    return a <= 0 || b <= 0 ? 0 : a / b;
  }

  bool printRuns(const std::string& what, const Runs& ours, const Runs& raw, double goal, Clock clock) {
    return printRatioOf(what, ratioOfRuns(ours, raw), spreadText(ours, raw), goal, clock);
  }

  bool printRatioOf(const std::string& what, double ratio, const std::string& spread, double goal, Clock clock) {
    if (ratio <= 0) {
      std::printf("ratio %s: not measured\n", what.c_str());
      mUnmeasured = true;
      return false;
    }
    std::printf("ratio %s = %.2f on %s time (goal <= %.2f; %s): %s\n", what.c_str(), ratio,
                clock == Clock::Cpu ? "CPU" : "wall", goal, spread.c_str(), ratio <= goal ? "met" : "NOT MET");
    return ratio <= goal;
  }

  // The ratios of two logged sides, one per timed iteration in which both
  // were measured; none when the benchmark logged no such sides.
  std::optional<Runs> pairedRatios(const std::string& benchmark, const std::string& ours,
                                   const std::string& raw) const {
    const auto found = mInTurn.find(benchmark);
    if (found == mInTurn.end()) return std::nullopt;
    const benchalternate::InTurnLog& log = found->second;
    const auto a = std::find(log.names.begin(), log.names.end(), ours);
    const auto b = std::find(log.names.begin(), log.names.end(), raw);
    if (a == log.names.end() || b == log.names.end()) return std::nullopt;
    const size_t i = size_t(a - log.names.begin());
    const size_t j = size_t(b - log.names.begin());
    Runs ratios;
    for (const std::vector<double>& seconds : log.iterations)
      if (seconds[i] > 0 && seconds[j] > 0) ratios.push_back(seconds[i] / seconds[j]);
    if (ratios.empty()) return std::nullopt;
    return ratios;
  }

  const Runs& runsOf(const std::string& name, Clock clock) const {
    static const Runs none;
    const std::map<std::string, Runs>& seconds = clock == Clock::Cpu ? mCpuSeconds : mWallSeconds;
    const auto found = seconds.find(name);
    return found == seconds.end() ? none : found->second;
  }

  static double median(Runs values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  double counted(const Runs& runs) const {
    if (runs.empty()) return 0;
    return mFastest ? *std::min_element(runs.begin(), runs.end()) : median(runs);
  }

  // Repetition i of one side against repetition i of the other: both ran
  // in the same stretch of the machine's load only when the two benchmarks
  // interleave, so the spread is an upper bound of the noise.
  static std::string spreadText(const Runs& a, const Runs& b) {
    const size_t paired = std::min(a.size(), b.size());
    Runs ratios;
    for (size_t i = 0; i < paired; ++i)
      if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return spreadOf(ratios, "repetition");
  }

  // "spread 1.10-1.30 over 9 iterations", of the ratios of each unit.
  static std::string spreadOf(const Runs& ratios, const char* unit) {
    if (ratios.size() < 2) return std::string("one ") + unit;
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    char text[96];
    std::snprintf(text, sizeof text, "spread %.2f-%.2f over %zu %ss", *low, *high, ratios.size(), unit);
    return text;
  }

  Clock mClock;
  bool mFastest;
  std::map<std::string, Runs> mCpuSeconds;
  std::map<std::string, Runs> mWallSeconds;
  std::map<std::string, Runs> mCounters;
  std::map<std::string, benchalternate::InTurnLog> mInTurn;  // by benchmark
  bool mUnmeasured = false;
};

}  // namespace benchratio
