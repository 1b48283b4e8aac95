// robo: the game's command-line program. Each subcommand registers itself with
// one Add<Name>Command call below; Program.h holds the exit statuses.
//   robo waves FILE [options]   preview a wave site (WavesCommand.h)
//   robo run SCRIPT [options]    play a script headless and check it (RunCommand.h)

#include "apps/robo/Program.h"
#include "apps/robo/RunCommand.h"
#include "apps/robo/WavesCommand.h"

int main(int argc, char** argv) {
  CLI::App app;
  robo::app::SetUpProgram(app);
  robo::app::AddWavesCommand(app);
  robo::app::AddRunCommand(app);
  return robo::app::RunProgram(app, argc, argv);
}
