// robo: the game's command-line program.
//   robo waves FILE [--svg OUT] [--seconds N] [--seed N]   preview a wave site
//   robo run SCRIPT [--seed N] [--prefs FILE] [--trace FILE] [--content DIR]   play a script headless

#include <CLI/CLI.hpp>

#include <cstdio>

#include "apps/robo/RunCommand.h"
#include "apps/robo/WavesCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"robo: the game's command-line tools"};
  app.require_subcommand(1);
  robo::app::WavesArgs waves;
  CLI::App& wavesCommand = robo::app::AddWavesCommand(app, waves);
  robo::app::RunArgs run;
  CLI::App& runCommand = robo::app::AddRunCommand(app, run);
  CLI11_PARSE(app, argc, argv);
  if (wavesCommand.parsed()) return robo::app::RunWaves(waves, stdout, stderr);
  if (runCommand.parsed()) return robo::app::RunScript(run, stdout, stderr);
  return 0;
}
