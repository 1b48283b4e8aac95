// robo: the game's command-line program.
//   robo [play] [--prefs FILE] [--fresh] [--bell] [--seed N]   play in the terminal
//   robo waves FILE [--svg OUT] [--seconds N] [--seed N]   preview a wave site

#include <CLI/CLI.hpp>

#include <cstdio>

#include "apps/robo/PlayCommand.h"
#include "apps/robo/WavesCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"robo: the game's command-line tools"};
  app.require_subcommand(0, 1);
  robo::app::PlayArgs play;
  CLI::App& playCommand = robo::app::AddPlayCommand(app, play);
  robo::app::WavesArgs waves;
  CLI::App& wavesCommand = robo::app::AddWavesCommand(app, waves);
  CLI11_PARSE(app, argc, argv);
  if (wavesCommand.parsed()) return robo::app::RunWaves(waves, stdout, stderr);
  if (playCommand.parsed() || app.get_subcommands().empty()) return robo::app::RunPlay(play, stderr);
  return 0;
}
