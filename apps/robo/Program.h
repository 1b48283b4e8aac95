#pragma once
// The robo program's frame, shared by every subcommand: one CLI11 app, --version,
// and the exit statuses.
//
// Exit status of every command:
//   0  the command did its work
//   1  the command could not do its work: an input file that cannot be read or
//      is not valid, a run that had to stop, an output that cannot be written;
//      the reason is printed on the error stream
//   2  the command line is wrong: CLI11's message (an unknown option, a missing
//      or malformed value, an unknown subcommand), printed on the error stream
//
// A command registers itself with one call, Add<Name>Command(CLI::App&), which
// adds its subcommand with a callback that does the work. The callback returns
// normally on success and throws CommandFailed (status 1) or CLI11's own errors
// otherwise; RunProgram turns them into the statuses above.
//
// SetUpProgram requires one subcommand. A command that should also run when
// none is given relaxes that with app.require_subcommand(0, 1) and sets
// app.callback() to run itself when app.get_subcommands() is empty; an unknown
// first word is still reported as an unknown subcommand.

#include <CLI/CLI.hpp>

#include <string>

namespace robo::app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Thrown by a command's callback when it could not do its work, after it printed why.
struct CommandFailed : CLI::RuntimeError {
  CommandFailed() : CLI::RuntimeError(kExitFailed) {}
};

// The program's name, description, --version and the exit statuses in --help.
void SetUpProgram(CLI::App& app);

// Parses the command line and runs the chosen command's callback; returns the exit status.
int RunProgram(CLI::App& app, int argc, const char* const* argv);

}  // namespace robo::app
