/*
 * Runs the game in a terminal and connects it to the command line. AddPlayCommand binds the
 * options to a shared PlayArgs and turns the status of RunPlay into exceptions. RunPlay first
 * checks the terminal, the content and the save, then builds the world, opens the screen, boots
 * the game and loops over frames and keys. Errors found before the screen opens are printed as
 * ordinary text, so new checks belong ahead of that point.
 */
#include "apps/robo/PlayCommand.h"

#include "apps/robo/Program.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>

#include "apps/robo/play/CursesScreen.h"
#include "apps/robo/play/PlaySession.h"
#include "apps/robo/play/SaveLocation.h"
#include "game/Game.h"
#include "platform/storage/FilePreferences.h"
#include "platform/core/World.h"

#ifndef ROBO_CONTENT_DIR
#define ROBO_CONTENT_DIR "content"
#endif

namespace robo::app {

CLI::App& AddPlayCommand(CLI::App& app) {
  // The options write into this object during parsing, after this function has returned; the
  // callbacks hold shared copies of the pointer, which keep it alive.
  auto args = std::make_shared<PlayArgs>();
  CLI::App& cmd = *app.add_subcommand("play", "Play the game in this terminal (what robo runs without a subcommand)");
  CLI::Option* prefs =
      cmd.add_option("--prefs", args->prefs, "the saved game's file (default: $XDG_DATA_HOME/robo/preferences.txt)")
          ->type_name("FILE");
  cmd.add_flag("--fresh", args->fresh, "play a new game that reads and writes no saved game")->excludes(prefs);
  cmd.add_flag("--bell", args->bell, "ring the terminal bell when a level is completed");
  cmd.add_option_function<std::uint64_t>(
         "--seed", [args](const std::uint64_t& v) { args->seed = v; }, "seed of the game's random source")
      ->type_name("N");
  cmd.add_option("--content", args->content, "the content folder (default: the source tree's content/)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  auto run = [args] {
    // A callback returns nothing, so a status other than success leaves the parse as an exception;
    // RunProgram catches CLI::RuntimeError and returns its code.
    const int status = RunPlay(*args, stderr);
    if (status == kExitFailed) throw CommandFailed();
    if (status != kExitOk) throw CLI::RuntimeError(status);
  };
  cmd.callback(run);
  // Replaces the require_subcommand(1) of SetUpProgram, so this function must be called after it;
  // in the other order, a bare `robo` would be a usage error.
  app.require_subcommand(0, 1);
  app.callback([&app, run] {
    // This callback also runs when a subcommand was given; the test keeps `robo play` from
    // starting a second game after the first.
    if (app.get_subcommands().empty()) run();
  });
  return cmd;
}

int RunPlay(const PlayArgs& args, std::FILE* err) {
  // Both streams are needed. If neither is a terminal, the message names standard output.
  if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
    fmt::print(err,
               "robo play: {} is not a terminal; the game needs one to draw in and read keys from "
               "(for a headless run use `robo run`)\n",
               isatty(STDOUT_FILENO) ? "standard input" : "standard output");
    return kExitNoTerminal;
  }

  std::vector<std::string> errors;
  std::string contentDir = args.content.empty() ? std::string(ROBO_CONTENT_DIR) : args.content;
  auto content = game::LoadGameContent(contentDir, errors);
  if (!content) {
    for (const auto& e : errors) fmt::print(err, "{}\n", e);
    fmt::print(err, "robo play: the content in {} cannot be used\n", contentDir);
    return kExitFailed;
  }
  // Scene data the content builds must hold together before a player meets it.
  if (std::vector<std::string> problems = game::CheckGame(*content); !problems.empty()) {
    for (const auto& p : problems) fmt::print(err, "{}\n", p);
    fmt::print(err, "robo play: the scenes built from {} are not complete\n", contentDir);
    return kExitFailed;
  }

  std::string saveError;
  auto save = play::OpenSave(play::SaveChoice{args.prefs, args.fresh}, &saveError);
  if (!save) {
    fmt::print(err, "robo play: {}\n", saveError);
    return kExitFailed;
  }

  platform::WorldOptions options;
  // A given seed of 0 counts as a seed, because the optional is tested and not its value.
  options.seed = args.seed ? *args.seed : std::random_device{}();
  options.preferences = save->prefs;
  platform::World world(options);
  // The game's debug log would write over the screen, and kept in memory it would
  // grow for as long as the game runs: it goes nowhere. What the player must know
  // is on screen (the save report, saving switched off).
  world.log().ClearSinks();

  play::SessionOptions sessionOptions;
  sessionOptions.bell = args.bell;
  sessionOptions.notices = save->notices;
  sessionOptions.saveLabel = save->path.empty() ? "not saved (--fresh)" : "save: " + save->path;
  // A function rather than a fixed text, so the session can learn of saving that is switched off
  // in the middle of a run.
  if (save->file)
    sessionOptions.saveProblem = [file = save->file] {
      return file->savingEnabled() ? std::string() : "NOT SAVED: " + file->status().savingDisabledReason;
    };
  play::PlaySession session(world, sessionOptions);
  game::InstallGame(world, *content);

  play::CursesScreen screen;
  if (!screen.Open()) {
    fmt::print(err, "robo play: this terminal cannot be used (TERM={})\n",
               std::getenv("TERM") ? std::getenv("TERM") : "unset");
    return kExitNoTerminal;
  }
  // Comes after the screen has opened, so an unusable terminal ends the command before the
  // start-up scene begins.
  game::Boot(world);

  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  auto last = Clock::now();
  auto next = last + kFrame;
  while (!session.quitRequested() && !play::CursesScreen::stopRequested()) {
    auto now = Clock::now();
    play::ScreenSize size = screen.size();
    bool fits = size.width >= play::kMinWidth && size.height >= play::kMinHeight;
    float seconds = std::chrono::duration<float>(now - last).count();
    // Updated even when the window is too small and no frame runs, so the game does not catch up
    // on that time once the window is enlarged.
    last = now;
    // A long stall (a suspended terminal) counts as a quarter second, not a jump.
    if (seconds > 0.25f) seconds = 0.25f;
    if (fits) session.Frame(seconds);
    session.Render(screen);

    // Sleep until the next frame is due, waking for keys as they come.
    for (;;) {
      // Recomputed after each key, so typing does not lengthen the frame. The cast drops
      // fractions: 16.667 ms left gives a time-out of 16. Once the frame is due the time-out is 0,
      // and keys are read until none is returned.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      auto key = screen.ReadKey(left > 0 ? static_cast<int>(left) : 0);
      if (!key) break;
      session.HandleKey(*key);
      if (session.quitRequested()) break;
    }
    next += kFrame;
    // The schedule advances in fixed steps, so small delays even out. When it is more than four
    // frames (about 67 ms) behind, it restarts from now; otherwise a one-second stall would be
    // followed by a burst of some 60 frames without sleep.
    if (Clock::now() > next + kFrame * 4) next = Clock::now() + kFrame;
  }
  // Closed before the last save, so the terminal is already restored while the file is written.
  screen.Close();
  save->prefs->Save();
  return kExitOk;
}

}  // namespace robo::app
