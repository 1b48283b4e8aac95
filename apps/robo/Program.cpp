/*
 * Sets up the top-level command line and turns the result of a parse into the process exit status.
 * The subcommands do their work in callbacks inside app.parse, so their failures arrive in
 * RunProgram as exceptions, together with usage errors. An unknown subcommand gets its own message
 * listing the valid names; for other usage errors the library prints its text.
 */
#include "apps/robo/Program.h"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

#ifndef ROBO_VERSION
#error "ROBO_VERSION must be defined by the build (the CMake project version)"
#endif

namespace robo::app {

void SetUpProgram(CLI::App& app) {
  app.name("robo");
  app.description("robo: the game's command-line tools");
  app.set_version_flag("--version", std::string("robo ") + ROBO_VERSION, "Print the version and exit");
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 the command did its work; 1 it could not (a bad or unreadable input file, a run that had to\n"
      "stop, an output that could not be written); 2 the command line is wrong (usage error, unknown subcommand).");
}

namespace {

// The first word on the command line that names no option, when no subcommand matched it.
std::string UnknownSubcommand(const CLI::App& app, int argc, const char* const* argv) {
  // Only the first argument is examined: `robo ply` yields "ply", while `robo --bad` yields
  // nothing and is left to the library's message.
  if (!app.get_subcommands().empty() || argc < 2) return {};
  const std::string_view first = argv[1];
  if (first.empty() || first.front() == '-') return {};
  // The overload with a filter lists the registered subcommands; without one, as above, it lists
  // those matched in the parse.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    if (sub->check_name(std::string(first))) return {};
  return std::string(first);
}

std::string KnownSubcommands(CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

}  // namespace

int RunProgram(CLI::App& app, int argc, const char* const* argv) {
  // RuntimeError and Success both derive from ParseError, so their handlers must stand before it;
  // otherwise a failed command or --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();
  } catch (const CLI::Success& e) {
    // --help and --version.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::string unknown = UnknownSubcommand(app, argc, argv);
    if (!unknown.empty()) {
      fmt::print(stderr, "robo: unknown subcommand '{}' (known: {})\nRun with --help for more information.\n",
                 unknown, KnownSubcommands(app));
    } else {
      // Called for the message it prints; its return value is dropped, so that every usage error
      // gives the same status.
      app.exit(e);
    }
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace robo::app
