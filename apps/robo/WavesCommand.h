#pragma once
// `robo waves FILE [--svg OUT] [--seconds N] [--seed N]`: the wave-site preview.
// Reads a wave-site description (game/WaveSiteFile.h), runs it headless on
// virtual time (game/WaveSitePreview.h) and prints the statistics display's
// labels, a summary per wave, the manager's state, the schedule and the game's
// log; with --svg it writes the site's debug drawing with every unit's spawn
// position, coloured by wave. --seconds and --seed replace the file's values.
//
// Exit status: 0 after a complete run; 1 when the file cannot be read or is not
// a valid description (every problem is printed on the error stream, naming the
// file and the field's path), when the run had to stop, or when the picture
// cannot be written; command-line mistakes get CLI11's usage status.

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
  std::optional<float> seconds;
  std::optional<std::uint64_t> seed;
};

// Registers the subcommand on `app`; the parsed values land in `args`.
CLI::App& AddWavesCommand(CLI::App& app, WavesArgs& args);

int RunWaves(const WavesArgs& args, std::FILE* out, std::FILE* err);

}  // namespace robo::app
