#pragma once
// The script language of `robo run`: scripted, headless playthroughs. The README's
// "Scripted runs" section is the user's description of every command; this header
// is the parser's contract.
//
// A script is text, one command a line. `#` starts a comment (outside strings).
// Tokens are separated by spaces or tabs; a token is a double-quoted string (with
// \" and \\ as its only escapes), or a run of other characters. `repeat N {` opens
// a block that `}` (alone on its line) closes; `include FILE` inlines another
// script, named relative to the including file's folder.
//
// Values: numbers, true/false, yes/no, words, quoted strings, and expressions over
// numbers and content references (`$content.levels[0].killTarget*2`): `+`, `-`,
// `*`, `/` with the usual precedence (a quotient is a float), no spaces inside; inside a quoted string,
// `${content.PATH}` is replaced by the value there. References are resolved against
// the loaded content before the run starts (ResolveContent), so a reference to
// nothing is reported with its position and the run never starts.
//
// Errors: every problem is reported as "FILE:LINE:COLUMN: message" naming what
// was expected, and a script with any error yields no commands. Positions are
// 1-based; the column is that of the offending token (of the line's end when a
// token is missing). Limits keep hostile input harmless: lines of at most 4096
// bytes, blocks nested at most 16 deep (includes count), at most 1,000,000
// commands once every repeat is unrolled, `wait` at most 3600 seconds and
// `frames` at most 1,000,000 per command; a script file (and each include) of at
// most 4 MiB.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace robo::script {

struct SourcePos {
  std::string file;
  int line = 0;
  int column = 0;
  std::string ToString() const;
};

// A value as written. Literals carry their parsed form; an expression keeps its
// tree until ResolveContent folds it into a literal.
struct Value {
  enum class Kind { Int, Float, Bool, String, Expr };
  Kind kind = Kind::String;
  std::int64_t i = 0;
  double f = 0.0;
  bool b = false;
  std::string s;  // String: the text; Expr: the expression's source text
  bool quoted = false;
  SourcePos pos;

  // Expression tree (Kind::Expr): postfix program of numbers, references and operators.
  struct Step {
    enum class Op { Number, Ref, Add, Sub, Mul, Div, Neg };
    Op op = Op::Number;
    double number = 0.0;
    bool isInt = true;
    std::string ref;  // JSON path after "$content", e.g. ".levels[0].killTarget"
    int column = 0;
  };
  std::vector<Step> program;

  bool IsNumber() const { return kind == Kind::Int || kind == Kind::Float; }
  double AsDouble() const { return kind == Kind::Int ? static_cast<double>(i) : f; }
  // The value as the text a check compares with (numbers in shortest form).
  std::string Text() const;
};

// `Component.member`, `Component.member[i]`, or an object path (`/Canvas/Panel`).
struct Target {
  std::string component;  // empty for a path
  std::string member;
  std::optional<int> index;
  std::string path;
  SourcePos pos;
  std::string Text() const;
};

enum class Op {
  Seed, Fps, Pref, Remote, RemoteFetch, AdsFill, AdsLatency, AdsVideo, AdsCloseEarly,
  Date, DateShift, Boot, Relaunch, Wait, Frames, Press, Call, Input, Axis, Dump, Repeat, Expect,
};

enum class Check {
  Scene, BuildIndex, Pref, TimeScale, Field, Active, Text, Fill, Position, Interactable, Enabled, Playing,
  TargetOf, Log, Sound, Ad, Network, Analytics,
};

struct Command {
  Op op = Op::Dump;
  SourcePos pos;
  // Expect only.
  Check check = Check::Scene;
  bool negated = false;  // `expect no ...`
  // The command's words and values, by command:
  //   word:  pref/remote key, fetch outcome, input kind, log level, ad operation,
  //          network kind (request|show), network format, analytics event, handler
  //   word2: input/axis name, sound name, scene name
  std::string word;
  std::string word2;
  bool prefix = false;    // `expect log LEVEL prefix "TEXT"`
  bool absent = false;    // `expect pref KEY absent`
  std::optional<Value> value;            // the main value (number, text, arg, unit...)
  std::vector<Value> values;             // position X Y Z; analytics PARAM=VALUE values
  std::vector<std::string> names;        // analytics PARAM names
  std::optional<Target> target;
  std::vector<std::string> keywords;     // ad / network: keyword K
  std::vector<std::pair<std::string, Value>> extras;  // ad / network: extra K V
  // Repeat only.
  std::int64_t count = 0;
  std::vector<Command> body;
};

struct Script {
  std::vector<Command> commands;
  std::vector<std::string> errors;  // "FILE:LINE:COLUMN: message"
  bool ok() const { return errors.empty(); }
};

// Reads an included file; returns nullopt (and sets `error`) when it cannot.
using IncludeReader = std::function<std::optional<std::string>(const std::filesystem::path& path, std::string* error)>;

// Parses script text. `fileName` names the text in messages and anchors includes.
// Without a reader, `include` is an error.
Script ParseScript(std::string_view text, const std::string& fileName, const IncludeReader& reader = {});
// Reads and parses a file (includes read from disk).
Script ParseScriptFile(const std::filesystem::path& path);

// Folds every content reference into a literal, looking paths up in `content`.
// Returns the errors (with positions); empty when everything resolved.
std::vector<std::string> ResolveContent(Script& script, const nlohmann::json* content);

// Command and check names as the language writes them.
std::string_view ToString(Op op);
std::string_view ToString(Check check);

}  // namespace robo::script
