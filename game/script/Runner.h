#pragma once
// Plays a parsed script on virtual time: the interpreter behind `robo run`.
//
// The run owns one world at a time. Set-up commands collect settings until
// `boot`, which makes the world (seed, preferences, simulated ad network and
// remote configuration with the script's settings), lets the game binding
// install the game's scenes and services, and loads build index 0. `relaunch`
// ends that world (services, statics and scenes reset as at a fresh start) and
// boots again on the preferences as they were last saved (an in-memory store
// keeps exactly its last saved values; a --prefs file is read again). The
// calendar clock goes on across a relaunch from where it stood.
//
// Time: every frame lasts 1/fps seconds of unscaled time; `wait S` runs the
// whole frames that cover S seconds; `press` and `call` act at the next frame
// (a tap at that frame's input phase, a call in its update phase) and so take
// one frame each.
//
// Services the run sets before the game is installed: the preferences store,
// the simulated ad network (through a recording decorator), the simulated remote
// configuration, the recording audio output, the calendar clock (a simulated one:
// `date` sets it, `date +N days` moves it, keeping the time of day) and the
// recording analytics service, whose events the recorder sees.
//
// Checks never stop the run: each failure is printed as
//   "FILE:LINE:COLUMN: expect ...: expected X, found Y"
// and counted; `press` and `call` that find no single target count as failures
// too. The last line printed is "N passed, N failed". Run returns the exit
// status: 0 when every check passed, 1 when one failed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/script/SceneFields.h"
#include "game/script/Recorder.h"
#include "game/script/Script.h"

namespace platform {
class World;
enum class FramePhase;
}

namespace robo::script {

// The game as a run sees it. The real game is made by MakeGameBinding
// (GameBinding.h); tests bring small scenes of their own.
class GameBinding {
 public:
  virtual ~GameBinding() = default;
  // Puts the game into a fresh world: its build list and the services it
  // needs. False with a message when it cannot (the run then stops with status 2).
  virtual bool Install(platform::World& world, Recorder& recorder, std::string* error) = 0;
  // The loaded content, for $content references (null: none).
  virtual const nlohmann::json* Content() const { return nullptr; }
  // Fields of component types that keep no field table of their own (a test's
  // small components); by default none. Components that list their fields
  // (platform::Inspectable) need nothing here.
  virtual const FieldRegistry& Fields() const;
  // Starts the installed game; by default, build index 0.
  virtual void Boot(platform::World& world);
  // The game's own lines of a dump (active form, kill points, health, enemies).
  virtual void Dump(platform::World& /*world*/, std::ostream& /*out*/) {}
};

struct RunOptions {
  std::optional<std::uint64_t> seed;  // replaces the script's `seed`
  std::string prefsFile;              // empty: an in-memory store
  std::ostream* trace = nullptr;
};

class Runner {
 public:
  Runner(GameBinding& binding, RunOptions options, std::ostream& out);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Runs a script that parsed and resolved without errors. Returns 0 or 1, or 2
  // when the game could not be installed.
  int Run(const Script& script);

  int passed() const { return passed_; }
  int failed() const { return failed_; }
  // The world of the current launch (null before boot); for tests.
  platform::World* world() const;

 private:
  struct State;
  void Execute(const std::vector<Command>& commands);
  void ExecuteOne(const Command& c);
  void Boot(const Command& c);
  void EndWorld();
  void StepFrames(std::int64_t frames);
  void Press(const Command& c);
  void Call(const Command& c);
  // Runs `act` once, in `phase` of the next frame (that one frame is stepped);
  // a message `act` leaves in `failure` is reported as a failure of `c`.
  void ActInNextFrame(const Command& c, platform::FramePhase phase, const std::function<void()>& act,
                      const std::string& failure);
  void Expect(const Command& c);
  void Dump();
  void Pass();
  void Fail(const Command& c, const std::string& what);

  GameBinding& binding_;
  RunOptions options_;
  std::ostream& out_;
  std::unique_ptr<State> s_;
  int passed_ = 0;
  int failed_ = 0;
  bool stopped_ = false;
  int status_ = 0;
};

}  // namespace robo::script
