#pragma once
// `robo run SCRIPT [--seed N] [--prefs FILE] [--trace FILE] [--content DIR]`:
// plays a script of the scripted-run language (game/script/Script.h; the README's
// "Scripted runs" section) against the assembled game, headless, on virtual time.
//
// --seed replaces the script's `seed`; --prefs runs on a preferences file (else an
// empty in-memory store, filled by the script's `pref` lines); --trace writes one
// JSON object a line for every observable event; --content names the content
// folder (default "content").
//
// Prints every failed check ("FILE:LINE:COLUMN: ...") and `dump` output on the
// output stream as the run goes, and last "N passed, N failed". Exit status: 0
// when every check passed, 1 when a check failed, 2 when the script cannot be
// read or parsed, the content is invalid, or the trace file cannot be written
// (each problem on the error stream, with its position), and 2 for a wrong
// command line (apps/robo/Program.h).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace robo::app {

struct RunArgs {
  std::string script;
  std::optional<std::uint64_t> seed;
  std::string prefs;
  std::string trace;
  std::string content = "content";
};

// Registers the subcommand on `app`; its callback runs RunScript on the
// process's standard streams.
CLI::App& AddRunCommand(CLI::App& app);

int RunScript(const RunArgs& args, std::FILE* out, std::FILE* err);

}  // namespace robo::app
