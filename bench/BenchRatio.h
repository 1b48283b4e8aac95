#pragma once
// A console reporter that also prints, after the run, the ratio of each measured
// benchmark to its floor measured in the same run. Register pairs with
// RatioReporter::Compare("measured", "floor", "what the ratio means"); names are
// the benchmark names without arguments.
//
// With --benchmark_repetitions=N the k-th repetition of the measured benchmark is
// divided by the k-th of the floor, and the ratio is printed as min / median / max
// over the N pairs; run with --benchmark_enable_random_interleaving=true so the
// pairs share the machine's conditions. A ratio is of times per item unless the
// pair is registered as a rate (then floor time / measured time, i.e. measured
// rate / floor rate). Every line says which way is better.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace robo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Kind { TimeRatio, RateRatio };
  struct Pair {
    std::string measured, floor, meaning;
    Kind kind;
  };
  static std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
  }
  // Prints measured time / floor time: lower is better.
  static void Compare(std::string measured, std::string floor, std::string meaning = {}) {
    Pairs().push_back({std::move(measured), std::move(floor), std::move(meaning), Kind::TimeRatio});
  }
  // Prints floor time / measured time (measured rate / floor rate): higher is better.
  static void CompareRate(std::string measured, std::string floor, std::string meaning = {}) {
    Pairs().push_back({std::move(measured), std::move(floor), std::move(meaning), Kind::RateRatio});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times_[r.run_name.str()].push_back(r.GetAdjustedRealTime() / PerItem(r));
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (Pairs().empty()) return;
    std::printf("\nRatios, same run (min / median / max over the repetitions):\n");
    for (const Pair& p : Pairs()) {
      const bool rate = p.kind == Kind::RateRatio;
      std::string title = rate ? p.measured + " rate / " + p.floor + " rate" : p.measured + " / " + p.floor;
      auto mi = times_.find(p.measured), fi = times_.find(p.floor);
      std::vector<double> ratios;
      if (mi != times_.end() && fi != times_.end()) {
        const std::size_t n = std::min(mi->second.size(), fi->second.size());
        for (std::size_t k = 0; k < n; ++k) {
          const double m = mi->second[k], f = fi->second[k];
          if (m > 0 && f > 0) ratios.push_back(rate ? f / m : m / f);
        }
      }
      std::printf("  %s\n", title.c_str());
      if (ratios.empty()) {
        std::printf("      n/a\n");
        continue;
      }
      std::sort(ratios.begin(), ratios.end());
      const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                              : 0.5 * (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]);
      std::printf("      %.2f / %.2f / %.2f   (%s, %s is better%s%s)\n", ratios.front(), median, ratios.back(),
                  rate ? "rate ratio" : "time ratio", rate ? "higher" : "lower", p.meaning.empty() ? "" : "; ",
                  p.meaning.c_str());
    }
  }

 private:
  // Items per iteration, so pairs with different batch sizes compare per item.
  static double PerItem(const Run& r) {
    auto it = r.counters.find("items_per_iteration");
    return it != r.counters.end() && it->second.value > 0 ? it->second.value : 1.0;
  }
  std::map<std::string, std::vector<double>> times_;
};

// Items each iteration handles; ratios are then per item.
inline void SetItemsPerIteration(benchmark::State& state, double items) {
  state.counters["items_per_iteration"] = items;
  state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * items));
}

inline int Main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace robo::bench
