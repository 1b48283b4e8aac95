/*
 * Loads a wave-site description, simulates it and turns the resulting report into text and, on
 * request, SVG pictures. The command-line checks refuse bad numbers before the work starts;
 * RunWaves then loads, simulates, prints and draws in that order. The printing and drawing code
 * reads only the finished report, so it can't influence the simulation. A run that stops with an
 * error still gets its report and pictures, and the error decides the exit status.
 */
#include "apps/robo/WavesCommand.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "apps/robo/Program.h"
#include "game/WaveSiteFile.h"
#include "game/WaveSitePreview.h"

namespace robo::app {

using game::PreviewReport;
using game::SiteSummary;
using game::SpawnerType;
using game::WaveSummary;

namespace {

// Caps the log section of the report: a log of 55 lines prints 40 and then "... and 15 more
// lines".
constexpr std::size_t kMaxLogLines = 40;

std::string Seconds(float s) { return s < 0 ? "-" : fmt::format("{:.2f} s", s); }

// A TimedSpawner is counted by the runs recorded in the report, other kinds by the site's own
// waveCount, which need not equal the number of table rows. A timed site without runs ends after
// its heading, with no empty table.
void PrintSite(std::FILE* out, const SiteSummary& site) {
  const bool timed = site.kind == SpawnerType::TimedSpawner;
  if (timed) {
    fmt::print(out, "Site \"{}\": TimedSpawner, {} run{}{}\n", site.name, site.waves.size(),
               site.waves.size() == 1 ? "" : "s", site.inRun ? ", still running" : "");
    if (site.waves.empty()) return;
  } else {
    fmt::print(out, "Site \"{}\": {}, {} wave{}{}\n", site.name, game::ToString(site.kind), site.waveCount,
               site.waveCount == 1 ? "" : "s", site.inRun ? ", a wave still running" : "");
  }
  // The column widths here must stay the same as in the row format below, or the headings drift
  // away from their numbers.
  fmt::print(out, "  {:<5} {:>7} {:>7} {:>7} {:>8} {:>8} {:>8} {:>7} {:>7} {:>10} {:>10} {:>10}\n",
             timed ? "run" : "wave", "planned", "placed", "groups", "reached", "no path", "removed", "alive", "at end",
             "first", "last", timed ? "ended" : "completed");
  // A negative planned count means there is no number to show, so it becomes "-"; that is why the
  // column is passed as a string.
  for (const WaveSummary& w : site.waves)
    fmt::print(out, "  {:<5} {:>7} {:>7} {:>7} {:>8} {:>8} {:>8} {:>7} {:>7} {:>10} {:>10} {:>10}\n", w.number,
               w.planned < 0 ? std::string("-") : std::to_string(w.planned), w.placed, w.groups, w.reached,
               w.unreachable, w.destroyed, w.alive(), w.aliveAtEndPoint, Seconds(w.firstAt), Seconds(w.lastAt),
               Seconds(w.completedAt));
}

void PrintReport(std::FILE* out, const std::string& file, const PreviewReport& r) {
  fmt::print(out, "Wave site {}: seed {}, {:.2f} s simulated in frames of {:.3f} s\n\n", file, r.seed, r.seconds,
             r.frameSeconds);
  fmt::print(out, "{}\n{}\n{}\n\n", r.totalLabel, r.deployedLabel, r.aliveLabel);
  for (const SiteSummary& site : r.sites) PrintSite(out, site);
  fmt::print(out,
             "  (reached: removed at the end point it was sent to; no path: removed when placed, no end point "
             "reachable; removed: any other way, such as touching another end point on the way; alive: still "
             "there at the end; at end: of those, standing at their end point)\n");
  if (!r.notes.empty()) {
    fmt::print(out, "Notes:\n");
    for (const std::string& note : r.notes) fmt::print(out, "  {}\n", note);
  }
  fmt::print(out, "\nManager: {} of {} sites done at the last notification; all finished: {}\n",
             r.managerFinishedCount, r.sitesInManager, r.managerFinished ? "yes" : "no");
  fmt::print(out, "Schedule:\n");
  for (const auto& s : r.schedule) {
    // Waves are indexed from 0 but shown from 1, so entry 2 reads "at wave 3 (index 2)". A
    // negative index stands for the next deployment.
    const std::string what = s.entry.wave < 0 ? std::string("start every site (next deployment)")
                                              : fmt::format("start every site at wave {} (index {})",
                                                            s.entry.wave + 1, s.entry.wave);
    fmt::print(out, "  {:>10}  {:<45} {}\n", Seconds(s.entry.at), what, s.reached ? "done" : "not reached");
  }
  if (!r.log.empty()) {
    fmt::print(out, "Log:\n");
    // logTimes runs parallel to log: entry i of one belongs to entry i of the other, so both must
    // have the same length.
    for (std::size_t i = 0; i < r.log.size() && i < kMaxLogLines; ++i)
      fmt::print(out, "  {:>10}  {}: {}\n", Seconds(r.logTimes[i]), platform::ToString(r.log[i].level),
                 r.log[i].message);
    if (r.log.size() > kMaxLogLines) fmt::print(out, "  ... and {} more lines\n", r.log.size() - kMaxLogLines);
  }
}

// "pictures/site.svg" with wave 3 gives "pictures/site-wave3.svg".
std::string WavePicturePath(const std::string& svg, int wave) {
  const std::filesystem::path p(svg);
  // Only the last extension is split off, so "a.b.svg" keeps "a.b" in its name. A path without an
  // extension gets ".svg": "out" with wave 0 gives "out-wave1.svg".
  std::filesystem::path name = p.stem();
  name += "-wave" + std::to_string(wave + 1);
  name += p.has_extension() ? p.extension() : std::filesystem::path(".svg");
  return (p.parent_path() / name).string();
}

bool WritePicture(const std::string& path, const std::string& picture, std::FILE* out, std::FILE* err) {
  std::ofstream svg(path, std::ios::binary | std::ios::trunc);
  svg << picture;
  // Closing flushes what is still buffered. A failed open, write or close each leaves the stream
  // in a failed state, so the single test after this catches all three.
  svg.close();
  if (!svg) {
    fmt::print(err, "error: {}: the picture could not be written\n", path);
    return false;
  }
  fmt::print(out, "Picture: {}\n", path);
  return true;
}

// A number of seconds the preview can simulate: finite, above 0, at most 3600,
// and still above 0 as the 32-bit float the game keeps.
std::string CheckSeconds(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so the end pointer must reach the end of the
  // text; "12x" is refused here. Quoted input is cut to 40 characters to keep the message short.
  if (text.empty() || end != text.c_str() + text.size())
    return "must be a number of seconds (got \"" + text.substr(0, 40) + "\")";
  // strtod also accepts "inf" and "nan" and returns infinity on overflow, hence the finite test
  // beside the range.
  if (!std::isfinite(v) || v <= 0 || v > 3600)
    return "must be a positive, finite number of seconds, at most 3600 (got " + text.substr(0, 40) + ")";
  // 1e-50 is above 0 as a double but becomes 0 as a float, so the narrowed value is tested
  // separately.
  if (!(static_cast<float>(v) > 0.0f)) return "is too small to be told from 0 as a 32-bit float (got " + text + ")";
  // CLI11 takes an empty string from a validator as acceptance.
  return {};
}

// Digits are checked first because strtoull would accept "-1" and wrap it to a huge number. With
// the sign ruled out, the only failure left is overflow, such as 18446744073709551616.
std::string CheckSeed(const std::string& text) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) return "must be a whole number of at least 0 (got \"" + text.substr(0, 40) + "\")";
  // strtoull sets errno on overflow but doesn't clear it on success, so an old ERANGE would
  // otherwise reject a good seed.
  errno = 0;
  std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return "must be at most 18446744073709551615 (got " + text.substr(0, 40) + ")";
  return {};
}

}  // namespace

CLI::App& AddWavesCommand(CLI::App& app) {
  // Shared with the callbacks below, which run during parsing, after this function has returned.
  auto args = std::make_shared<WavesArgs>();
  CLI::App& cmd = *app.add_subcommand("waves", "Preview a wave-site description: run it headless and report");
  cmd.footer(
      "The file format, every field with its type, unit and default: docs/wave-site-format.md\n"
      "(JSON Schema: docs/wave-site.schema.json). Examples: content/waves/.");
  cmd.add_option("FILE", args->file, "wave-site description (JSON)")->required();
  CLI::Option* svg = cmd.add_option("--svg", args->svg, "write the top-view picture of the site and its units to OUT")
                         ->type_name("OUT");
  cmd.add_flag("--per-wave", args->perWave, "with --svg: one picture per wave (OUT-wave<N>.svg) instead of one")
      ->needs(svg);
  // The validator sees the raw text before it is converted. The setter runs only when the option
  // is given, so an absent option leaves the field empty and the file's value applies.
  cmd.add_option_function<double>(
         "--seconds", [args](const double& v) { args->seconds = static_cast<float>(v); },
         "seconds of scaled time to simulate, above 0 and at most 3600 (replaces the file's)")
      ->type_name("N")
      ->check(CLI::Validator([](std::string& s) { return CheckSeconds(s); }, "", "seconds"));
  cmd.add_option_function<std::uint64_t>(
         "--seed", [args](const std::uint64_t& v) { args->seed = v; }, "random seed, 0 or more (replaces the file's)")
      ->type_name("N")
      ->check(CLI::Validator([](std::string& s) { return CheckSeed(s); }, "", "seed"));
  cmd.callback([args] {
    // The progress line redraws itself with carriage returns, so it is switched on only when
    // stderr is a terminal.
    const int status = RunWaves(*args, stdout, stderr, isatty(fileno(stderr)) != 0);
    if (status != kExitOk) throw CommandFailed();
  });
  return cmd;
}

int RunWaves(const WavesArgs& args, std::FILE* out, std::FILE* err, bool progress) {
  game::WaveSiteLoad load = game::LoadWaveSiteFile(args.file);
  if (!load.data) {
    for (const std::string& e : load.errors) fmt::print(err, "error: {}\n", e);
    fmt::print(err, "{}: not a valid wave-site description (see docs/wave-site-format.md)\n", args.file);
    return kExitFailed;
  }
  for (const std::string& w : load.warnings) fmt::print(err, "warning: {}\n", w);

  game::PreviewOptions options;
  options.seconds = args.seconds;
  options.seed = args.seed;
  // Used only for the progress text; it follows the same precedence as the run, option first and
  // then file.
  const float total = args.seconds.value_or(load.data->seconds);
  using Clock = std::chrono::steady_clock;
  bool shown = false;
  Clock::time_point lastShown = Clock::now();
  if (progress) {
    // The callback holds references to locals of this function, so it must not be called after
    // RunWaves returns. It redraws at most every half second, counted from before the run, so a
    // run that ends sooner shows no line.
    options.progress = [&](float seconds, int alive) {
      const Clock::time_point now = Clock::now();
      if (now - lastShown < std::chrono::milliseconds(500)) return;
      lastShown = now;
      shown = true;
      fmt::print(err, "\r  simulated {:.1f} s of {:.1f} s, {} units alive   ", seconds, total, alive);
      std::fflush(err);
    };
  }
  const PreviewReport report = game::RunWaveSitePreview(*load.data, options);
  // Blanks 60 columns and returns to the line start, so the report doesn't begin behind leftover
  // progress text when both streams share a terminal.
  if (shown) fmt::print(err, "\r{:60}\r", "");
  PrintReport(out, args.file, report);

  int status = kExitOk;
  // The report is already printed at this point, so what happened up to the stop stays visible.
  // The failed status is kept while the pictures are still written.
  if (!report.error.empty()) {
    fmt::print(err, "error: {}: {}\n", args.file, report.error);
    status = kExitFailed;
  }
  if (!args.svg.empty()) {
    const std::string title = fmt::format("Wave site {} (seed {}, {:.2f} s)", args.file, report.seed, report.seconds);
    if (args.perWave) {
      // The first picture that can't be written ends the command, leaving the earlier ones in
      // place. A report with no waves writes no picture.
      for (int wave = 0; wave < game::PreviewWaveCount(report); ++wave)
        if (!WritePicture(WavePicturePath(args.svg, wave),
                          game::PreviewSvg(report, fmt::format("{}: wave {}", title, wave + 1), wave), out, err))
          return kExitFailed;
    } else if (!WritePicture(args.svg, game::PreviewSvg(report, title), out, err)) {
      return kExitFailed;
    }
  }
  return status;
}

}  // namespace robo::app
