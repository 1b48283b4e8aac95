#include "apps/robo/WavesCommand.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <fstream>

#include "game/WaveSiteFile.h"
#include "game/WaveSitePreview.h"

namespace robo::app {

using game::PreviewReport;
using game::SiteSummary;
using game::SpawnerType;
using game::WaveSummary;

namespace {

constexpr std::size_t kMaxLogLines = 40;

std::string Seconds(float s) { return s < 0 ? "-" : fmt::format("{:.2f} s", s); }

void PrintSite(std::FILE* out, const SiteSummary& site) {
  if (site.kind == SpawnerType::TimedSpawner) {
    fmt::print(out, "Site \"{}\": TimedSpawner, {} run{}{}\n", site.name, site.waves.size(),
               site.waves.size() == 1 ? "" : "s", site.inRun ? ", still running" : "");
    if (site.waves.empty()) return;
    fmt::print(out, "  {:<5} {:>7} {:>7} {:>10} {:>10} {:>10}\n", "run", "placed", "groups", "first", "last",
               "ended");
    for (const WaveSummary& w : site.waves)
      fmt::print(out, "  {:<5} {:>7} {:>7} {:>10} {:>10} {:>10}\n", w.number, w.placed, w.groups,
                 Seconds(w.firstAt), Seconds(w.lastAt), Seconds(w.completedAt));
    return;
  }
  fmt::print(out, "Site \"{}\": {}, {} wave{}\n", site.name, game::ToString(site.kind), site.waveCount,
             site.waveCount == 1 ? "" : "s");
  fmt::print(out, "  {:<5} {:>7} {:>7} {:>7} {:>10} {:>10} {:>10}\n", "wave", "placed", "planned", "groups",
             "first", "last", "completed");
  for (const WaveSummary& w : site.waves)
    fmt::print(out, "  {:<5} {:>7} {:>7} {:>7} {:>10} {:>10} {:>10}\n", w.number, w.placed, w.planned, w.groups,
               Seconds(w.firstAt), Seconds(w.lastAt), Seconds(w.completedAt));
}

void PrintReport(std::FILE* out, const std::string& file, const PreviewReport& r) {
  fmt::print(out, "Wave site {}: seed {}, {:.2f} s simulated in frames of {:.3f} s\n\n", file, r.seed, r.seconds,
             r.frameSeconds);
  fmt::print(out, "{}\n{}\n{}\n\n", r.totalLabel, r.deployedLabel, r.aliveLabel);
  for (const SiteSummary& site : r.sites) PrintSite(out, site);
  fmt::print(out, "\nManager: {} of {} sites done at the last notification; all finished: {}\n",
             r.managerFinishedCount, r.sitesInManager, r.managerFinished ? "yes" : "no");
  fmt::print(out, "Schedule:\n");
  for (const auto& s : r.schedule) {
    const std::string what = s.entry.wave < 0 ? std::string("start every site (next deployment)")
                                              : fmt::format("start every site at wave {} (index {})",
                                                            s.entry.wave + 1, s.entry.wave);
    fmt::print(out, "  {:>10}  {:<45} {}\n", Seconds(s.entry.at), what, s.reached ? "done" : "not reached");
  }
  if (!r.log.empty()) {
    fmt::print(out, "Log:\n");
    for (std::size_t i = 0; i < r.log.size() && i < kMaxLogLines; ++i)
      fmt::print(out, "  {:>10}  {}: {}\n", Seconds(r.logTimes[i]), platform::ToString(r.log[i].level),
                 r.log[i].message);
    if (r.log.size() > kMaxLogLines) fmt::print(out, "  ... and {} more lines\n", r.log.size() - kMaxLogLines);
  }
}

}  // namespace

CLI::App& AddWavesCommand(CLI::App& app, WavesArgs& args) {
  CLI::App& cmd = *app.add_subcommand("waves", "Preview a wave-site description: run it headless and report");
  cmd.add_option("FILE", args.file, "wave-site description (JSON)")->required();
  cmd.add_option("--svg", args.svg, "write the site's drawing with every spawn position to this SVG file");
  cmd.add_option_function<float>(
         "--seconds", [&args](const float& v) { args.seconds = v; }, "seconds to simulate (replaces the file's)")
      ->check(CLI::Range(0.001f, 3600.0f));
  cmd.add_option_function<std::uint64_t>(
      "--seed", [&args](const std::uint64_t& v) { args.seed = v; }, "random seed (replaces the file's)");
  return cmd;
}

int RunWaves(const WavesArgs& args, std::FILE* out, std::FILE* err) {
  game::WaveSiteLoad load = game::LoadWaveSiteFile(args.file);
  if (!load.data) {
    for (const std::string& e : load.errors) fmt::print(err, "error: {}\n", e);
    fmt::print(err, "{}: not a valid wave-site description ({} problem{})\n", args.file, load.errors.size(),
               load.errors.size() == 1 ? "" : "s");
    return 1;
  }
  game::PreviewOptions options;
  options.seconds = args.seconds;
  options.seed = args.seed;
  const PreviewReport report = game::RunWaveSitePreview(*load.data, options);
  PrintReport(out, args.file, report);

  int status = 0;
  if (!report.error.empty()) {
    fmt::print(err, "error: {}: {}\n", args.file, report.error);
    status = 1;
  }
  if (!args.svg.empty()) {
    std::ofstream svg(args.svg, std::ios::binary | std::ios::trunc);
    const std::string picture =
        game::PreviewSvg(report, fmt::format("Wave site {} (seed {}, {:.2f} s)", args.file, report.seed, report.seconds));
    svg << picture;
    svg.close();
    if (!svg) {
      fmt::print(err, "error: {}: the picture could not be written\n", args.svg);
      return 1;
    }
    fmt::print(out, "Picture: {}\n", args.svg);
  }
  return status;
}

}  // namespace robo::app
