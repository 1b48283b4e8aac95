#pragma once
// `robo play [--prefs FILE] [--fresh] [--bell] [--seed N] [--content DIR]`: the
// game in the terminal (also what `robo` without a subcommand runs).
//
// Loads the content, assembles the game and starts it at the start-up scene in
// an ncurses screen, then runs frames at 60 per second on measured wall-clock
// durations, sleeping in between (waiting for a key with a time-out), until the
// player quits (the main menu's exit, or Ctrl+C). The terminal is restored on
// every way out, also on SIGTERM and SIGHUP.
//
// Saves: see play/SaveLocation.h. --bell rings the terminal bell when the
// "LevelComplete" sound starts. --seed fixes the world's random source (the
// default is drawn from the clock, so runs differ).
//
// Exit status (apps/robo/Program.h): 0 after quitting; 1 when the content or the
// save folder cannot be used (the reason on the error stream); 2 for a wrong
// command line, and also when standard input or output is not a terminal (the
// program cannot be used that way; the message says so).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace robo::app {

struct PlayArgs {
  std::string prefs;
  bool fresh = false;
  bool bell = false;
  std::optional<std::uint64_t> seed;
  std::string content;
};

inline constexpr int kExitNoTerminal = 2;

// Registers the subcommand on `app` and makes it what runs when no subcommand is
// given; its callback runs RunPlay and turns its status into the program's.
CLI::App& AddPlayCommand(CLI::App& app);

// The command's work; returns the exit status.
int RunPlay(const PlayArgs& args, std::FILE* err);

}  // namespace robo::app
