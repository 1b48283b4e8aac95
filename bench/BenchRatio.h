#pragma once
// A console reporter that also prints, after the run, the ratio of each measured
// benchmark to its baseline measured in the same run. Register pairs with
// RatioReporter::Compare("measured", "baseline"); names are the benchmark names
// without arguments.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace robo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  static std::vector<std::pair<std::string, std::string>>& Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
  }
  static void Compare(std::string measured, std::string baseline) {
    Pairs().emplace_back(std::move(measured), std::move(baseline));
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the mean of the repetitions stands for the benchmark.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !means_.count(r.run_name.str()))
        times_[r.run_name.str()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
        times_[r.run_name.str()] = r.GetAdjustedRealTime();
        means_.insert(r.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (Pairs().empty()) return;
    std::printf("\nRatios (measured / baseline, same run):\n");
    for (const auto& [m, b] : Pairs()) {
      auto mi = times_.find(m), bi = times_.find(b);
      if (mi == times_.end() || bi == times_.end() || bi->second <= 0) {
        std::printf("  %-60s  n/a\n", (m + " / " + b).c_str());
        continue;
      }
      std::printf("  %-60s  %.2f\n", (m + " / " + b).c_str(), mi->second / bi->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> means_;
};

inline int Main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace robo::bench
