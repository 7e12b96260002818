// The reporter every benchmark program uses: Google Benchmark's console
// output, then one line per comparison giving our time over the raw C
// API's time, with the goal it must meet. bench/run-all gathers those lines
// ("ratio …: met" or "…: NOT MET") into its closing summary. Work done inside the process is
// compared on CPU time, which other work on a shared machine disturbs far
// less than wall time; work done by a server is compared on wall time. A
// program that compares both kinds names the clock of each ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

enum class Clock { Cpu, Wall };

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // With fastestRepetition, a benchmark run several times (Repetitions)
  // counts by its fastest repetition: the one a busy machine disturbed
  // least, on both sides of a ratio alike.
  explicit RatioReporter(Clock clock = Clock::Wall, bool fastestRepetition = false)
      : mClock(clock), mFastest(fastestRepetition) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
      const double iterations = static_cast<double>(run.iterations);
      keep(mCpuSeconds, run.benchmark_name(), run.cpu_accumulated_time / iterations);
      keep(mWallSeconds, run.benchmark_name(), run.real_accumulated_time / iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "ours / raw" and whether it is within the goal; false when not
  // (or when either side did not run).
  bool printRatio(const std::string& ours, const std::string& raw, double goal) {
    return printRatio(ours, raw, goal, mClock);
  }
  bool printRatio(const std::string& ours, const std::string& raw, double goal, Clock clock) {
    const double ratio = ratioOf(ours, raw, clock);
    if (ratio <= 0) {
      std::printf("ratio %s / %s: not measured\n", ours.c_str(), raw.c_str());
      mUnmeasured = true;
      return false;
    }
    std::printf("ratio %s / %s = %.2f on %s time (goal <= %.2f): %s\n", ours.c_str(), raw.c_str(), ratio,
                clock == Clock::Cpu ? "CPU" : "wall", goal, ratio <= goal ? "met" : "NOT MET");
    return ratio <= goal;
  }

  // The ratio alone, for a figure printed beside a goal; 0 when either
  // side did not run.
  double ratioOf(const std::string& ours, const std::string& raw, Clock clock) const {
    const std::map<std::string, double>& seconds = clock == Clock::Cpu ? mCpuSeconds : mWallSeconds;
    const auto a = seconds.find(ours);
    const auto b = seconds.find(raw);
    return a == seconds.end() || b == seconds.end() || b->second <= 0 ? 0 : a->second / b->second;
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
  void keep(std::map<std::string, double>& seconds, const std::string& name, double value) const {
    const auto [kept, added] = seconds.emplace(name, value);
    if (!added) kept->second = mFastest ? std::min(kept->second, value) : value;
  }

  Clock mClock;
  bool mFastest;
  std::map<std::string, double> mCpuSeconds;
  std::map<std::string, double> mWallSeconds;
  bool mUnmeasured = false;
};

}  // namespace benchratio
