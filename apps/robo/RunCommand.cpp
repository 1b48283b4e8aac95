/*
 * Takes a script from its path to an exit status in fixed stages: parse it, load the content,
 * check the script against that content, then let a Runner play it. Each stage needs the result of
 * the one before, and a failure in any of the first three prints its errors and returns 2 before
 * anything is played.
 */
#include "apps/robo/RunCommand.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>

#include "apps/robo/Program.h"
#include "game/script/GameBinding.h"
#include "game/script/Runner.h"
#include "game/script/Script.h"

namespace robo::app {

namespace {
// The report goes out as it is written, so a long run shows its failures as they happen.
class FileBuffer final : public std::streambuf {
 public:
  explicit FileBuffer(std::FILE* file) : file_(file) {}

 protected:
  // No put area is set, so single characters arrive here and strings in xsputn. When fputc fails
  // it returns EOF, which the stream takes as a failed write.
  int overflow(int c) override { return c == traits_type::eof() ? 0 : std::fputc(c, file_); }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_); }

 private:
  std::FILE* file_;
};
}  // namespace

CLI::App& AddRunCommand(CLI::App& app) {
  // The options write into these fields when the command line is parsed, after this function has
  // returned; the callback's copy of the pointer keeps them alive.
  auto args = std::make_shared<RunArgs>();
  CLI::App& run = *app.add_subcommand("run", "Play a script headless on virtual time and check what happens");
  run.footer(
      "The script language: README, section \"Scripted runs\"; examples: tests/scenarios/.\n"
      "Exit status: 0 every check passed; 1 a check failed; 2 the script cannot be read or parsed, the\n"
      "content is invalid, or the command line is wrong.");
  run.add_option("SCRIPT", args->script, "the script file")->required();
  run.add_option("--seed", args->seed, "random seed, 0 or more (replaces the script's seed)")->type_name("N");
  run.add_option("--prefs", args->prefs, "preferences file to run on (default: an empty in-memory store)")
      ->type_name("FILE");
  run.add_option("--trace", args->trace, "write every observable event to FILE, one JSON object a line")
      ->type_name("FILE");
  run.add_option("--content", args->content, "content folder")->type_name("DIR")->capture_default_str();
  run.callback([args] {
    const int status = RunScript(*args, stdout, stderr);
    // CommandFailed carries only status 1, so the number itself is thrown to keep 2 distinct.
    if (status != kExitOk) throw CLI::RuntimeError(status);
  });
  return run;
}

int RunScript(const RunArgs& args, std::FILE* out, std::FILE* err) {
  script::Script parsed = script::ParseScriptFile(args.script);
  if (!parsed.ok()) {
    for (const auto& e : parsed.errors) fmt::print(err, "{}\n", e);
    return 2;
  }
  std::vector<std::string> errors;
  auto binding = script::ContentGameBinding::Load(args.content, errors);
  if (!binding) {
    for (const auto& e : errors) fmt::print(err, "{}\n", e);
    return 2;
  }
  auto unresolved = script::ResolveContent(parsed, binding->Content());
  if (!unresolved.empty()) {
    for (const auto& e : unresolved) fmt::print(err, "{}\n", e);
    return 2;
  }
  std::ofstream traceFile;
  script::RunOptions options;
  options.seed = args.seed;
  options.prefsFile = args.prefs;
  if (!args.trace.empty()) {
    // Opened before the run, so an unwritable path stops the command before any playing; an
    // existing file is emptied.
    traceFile.open(args.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      fmt::print(err, "{}: cannot write the trace file\n", args.trace);
      return 2;
    }
    options.trace = &traceFile;
  }
  FileBuffer buffer(out);
  std::ostream report(&buffer);
  script::Runner runner(*binding, options, report);
  int status = runner.Run(parsed);
  report.flush();
  // Buffered writes can fail as late as this flush. An incomplete trace returns 2 whatever the
  // run's own status was.
  if (traceFile.is_open()) {
    traceFile.flush();
    if (!traceFile) {
      fmt::print(err, "{}: the trace could not be written completely\n", args.trace);
      return 2;
    }
  }
  return status;
}

}  // namespace robo::app
