#pragma once
// `robo waves FILE [--svg OUT [--per-wave]] [--seconds N] [--seed N]`: the
// wave-site preview. Reads a wave-site description (format: docs/wave-site-format.md,
// schema docs/wave-site.schema.json), runs it headless on virtual time
// (game/WaveSitePreview.h) and prints the statistics display's labels, per site
// and wave what was placed and what became of it (reached an end point, removed,
// still alive), notes on numbers that differ for a reason, the manager's state,
// the schedule and the game's log. Warnings about what the file allows but is
// almost certainly a mistake go to the error stream before the run.
//
// --svg writes the top-view picture: the site, every unit's path to its end
// point and where it ended, one colour per wave; with --per-wave one picture per
// wave instead (OUT's name with "-wave<N>" before its extension). --seconds and
// --seed replace the file's values. While the run lasts, a progress line
// (simulated time, units alive) is shown on the error stream when it is a terminal.
//
// Exit status (apps/robo/Program.h): 0 after a complete run; 1 when the file
// cannot be read or is not a valid description (every problem printed, naming
// the file and the field's path), when the run had to stop, or when a picture
// cannot be written; 2 for a wrong command line.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace robo::app {

struct WavesArgs {
  std::string file;
  std::string svg;
  bool perWave = false;
  std::optional<float> seconds;
  std::optional<std::uint64_t> seed;
};

// Registers the subcommand on `app`; its callback runs RunWaves on the process's
// standard streams.
CLI::App& AddWavesCommand(CLI::App& app);

// The command's work; returns the exit status. `progress`: show the progress line on `err`.
int RunWaves(const WavesArgs& args, std::FILE* out, std::FILE* err, bool progress = false);

}  // namespace robo::app
