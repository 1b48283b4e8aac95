/*
 * Turns line-based script text into a tree of commands, then fills in values that refer to loaded
 * JSON content. Text is cut into lines and tokens, and a line's first word selects a block, an
 * include or a command; an include sends its text back through the same parser. Problems are
 * gathered as position-and-message strings, and one is enough to empty the command list. Content
 * expressions are checked while parsing but kept as postfix programs, so a second pass must
 * resolve them before their values can be used. The command total and the booted flag carry across
 * include borders.
 */
#include "game/script/Script.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace robo::script {

namespace {

// Measured without the line ending. A longer line is reported and skipped, and parsing goes on
// with the next one.
constexpr std::size_t kMaxLineBytes = 4096;
// Open repeat blocks and nested includes draw on this one limit, which also bounds the recursion
// of the parser and of the passes that walk command bodies.
constexpr int kMaxDepth = 16;
// Bounds the unrolled total, so a command inside nested repeats counts once per round. It is also
// the highest count a single repeat accepts.
constexpr std::int64_t kMaxCommands = 1'000'000;
constexpr double kMaxWaitSeconds = 3600.0;
constexpr std::int64_t kMaxFrames = 1'000'000;

// One word or string of a line. The text has its quotes and escapes already removed, so the quoted
// flag is what tells the string "no" from the bare word no. The column is a 1-based byte offset
// and, for a string, points at the opening quote.
struct Token {
  std::string text;
  bool quoted = false;
  int column = 0;
};

// Plain ASCII ranges keep the result independent of the C locale.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsIdent(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Accepts a whole number only when the entire text is consumed, so "12a" gives no value. A number
// too large for 64 bits also gives none, which lets MakeValue go on to try it as a float.
std::optional<std::int64_t> ParseInt(std::string_view s) {
  std::int64_t v = 0;
  if (s.empty()) return std::nullopt;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // std::from_chars takes a leading '-' but not a '+', so the plus is skipped by hand. A lone "+"
  // leaves an empty range and fails.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return std::nullopt;
  return v;
}

std::optional<double> ParseFloat(std::string_view s) {
  double v = 0;
  if (s.empty()) return std::nullopt;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (*b == '+') ++b;
  // Only plain decimal forms: digits, one '.', an exponent.
  for (const char* p = b; p < e; ++p) {
    char c = *p;
    // Without this filter std::from_chars would also accept words such as "inf" and "nan", and
    // those would stop being ordinary strings.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
  }
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
  // A literal out of range for double, such as 1e999, is refused here. In MakeValue it then falls
  // through to become a string.
  if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Shortest(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(v));
  return fmt::format("{}", v);
}

// Wraps an integer that was already checked. The position is left at its default, so these values
// can't point back into the script.
Value IntValue(std::int64_t n) {
  Value v;
  v.kind = Value::Kind::Int;
  v.i = n;
  v.s = fmt::format("{}", n);
  return v;
}

// Recursive parser for one script and its includes. A single instance handles them all, because
// the total, the booted flag and the error list must span file borders. It keeps references to the
// reader and the output script, and both must outlive it.
class Parser {
 public:
  Parser(const IncludeReader& reader, Script& out) : reader_(reader), out_(out) {}

  // Parses one file's text into the given list and is re-entered by HandleInclude for nested
  // files. The block stack is local to the call, so a '}' in an included file can't close a repeat
  // opened by the file that includes it.
  void ParseText(std::string_view text, const std::string& file, int depth, std::vector<Command>& into,
                 std::vector<std::string>& includeStack) {
    files_.push_back(file);
    std::vector<Frame> stack;
    // The root frame stands for the file itself and is never popped by '}', so stack.size() - 1 is
    // the number of open blocks.
    stack.push_back(Frame{&into, SourcePos{}, 1});
    std::size_t start = 0;
    int lineNo = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      // Drops the '\r' of Windows line endings, which would otherwise become part of the last
      // word.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      SourcePos linePos{file, lineNo, 1};
      if (line.size() > kMaxLineBytes) {
        Error(linePos, fmt::format("line longer than {} bytes", kMaxLineBytes));
      } else {
        std::vector<Token> tokens;
        // A line that fails to tokenize has already reported its error and is dropped whole. Blank
        // and comment-only lines give no tokens, which is why HandleLine may read tokens[0]
        // without a check.
        if (Tokenize(line, linePos, tokens) && !tokens.empty()) HandleLine(tokens, linePos, line, depth, stack, includeStack);
      }
      if (end == text.size()) break;
      start = end + 1;
    }
    // Whatever is still open at the end of the text is reported at its own repeat line, innermost
    // first.
    while (stack.size() > 1) {
      Error(stack.back().open, "block opened here is not closed: expected '}'");
      stack.pop_back();
    }
  }

  bool booted() const { return booted_; }

 private:
  // An open block. The list pointer leads into a Command stored in the parent's list and stays
  // valid because new commands go only to the innermost frame, so the parent's vector can't grow
  // while the block is open. The multiplier is the product of the enclosing repeat counts within
  // this file.
  struct Frame {
    std::vector<Command>* into;
    SourcePos open;
    std::int64_t multiplier;
  };

  void Error(const SourcePos& pos, std::string message) {
    // Messages after the first 200 are dropped, so a badly broken script can't flood the list.
    if (out_.errors.size() < 200) out_.errors.push_back(fmt::format("{}: {}", pos.ToString(), message));
  }

  // Splits a line into bare words and quoted strings. It returns false after reporting the first
  // lexical error, and the caller then ignores the tokens collected so far.
  bool Tokenize(std::string_view line, const SourcePos& linePos, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t') { ++i; continue; }
      // A '#' starts a comment only where a token could begin. Inside a bare word it is an
      // ordinary character, so a#b is one word.
      if (c == '#') break;
      Token t;
      t.column = static_cast<int>(i) + 1;
      if (c == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i];
          if (d == '\\') {
            // Just two escapes exist, \" and \\. Another character after the backslash, or the end
            // of the line, is an error and isn't copied through.
            if (i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
              t.text += line[i + 1];
              i += 2;
              continue;
            }
            Error(At(linePos, static_cast<int>(i) + 1), "unknown escape in string: expected \\\" or \\\\");
            return false;
          }
          if (d == '"') { closed = true; ++i; break; }
          t.text += d;
          ++i;
        }
        if (!closed) {
          Error(At(linePos, t.column), "string is not closed: expected '\"'");
          return false;
        }
        // A string must be followed by a blank, a comment or the end of the line. That makes "a"b
        // an error where it could otherwise pass as two tokens.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
          Error(At(linePos, static_cast<int>(i) + 1), "expected a space after the string");
          return false;
        }
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
          // Ends the word right after '=', so PARAM="a b" yields the bare token PARAM= and then
          // the quoted token a b. The analytics branch of ParseExpect joins the two again.
          if (line[i] == '"' && !t.text.empty() && t.text.back() == '=') break;  // PARAM="value"
          if (line[i] == '"') {
            Error(At(linePos, static_cast<int>(i) + 1), "unexpected '\"' inside a word: expected a space before the string");
            return false;
          }
          t.text += line[i];
          ++i;
        }
      }
      tokens.push_back(std::move(t));
    }
    return true;
  }

  static SourcePos At(const SourcePos& linePos, int column) { return SourcePos{linePos.file, linePos.line, column}; }

  // --- the line --------------------------------------------------------------

  struct Line {
    // Refers to the caller's token vector, so a Line must not outlive the HandleLine call that
    // made it.
    const std::vector<Token>& tokens;
    SourcePos pos;
    // One column past the line's last byte, used as the position of errors about something that is
    // missing.
    int endColumn;
    // Starts at 1 because token 0 is the command word, which HandleLine has already looked at. The
    // piece parsers move it forward as they consume tokens.
    std::size_t next = 1;

    SourcePos PosOf(std::size_t i) const {
      return SourcePos{pos.file, pos.line, i < tokens.size() ? tokens[i].column : endColumn};
    }
    bool More() const { return next < tokens.size(); }
    const Token* Peek() const { return More() ? &tokens[next] : nullptr; }
  };

  // Dispatches one non-empty line. The words '}', include and repeat are handled here because they
  // change the block stack or the parser's nesting; the rest goes to ParseCommand. A command is
  // stored only if it parsed fully and nothing is left over on its line.
  void HandleLine(const std::vector<Token>& tokens, const SourcePos& linePos, std::string_view line, int depth,
                  std::vector<Frame>& stack, std::vector<std::string>& includeStack) {
    Line l{tokens, linePos, static_cast<int>(line.size()) + 1};
    const Token& head = tokens[0];
    SourcePos headPos = l.PosOf(0);
    if (head.quoted) {
      Error(headPos, "expected a command, found a string");
      return;
    }
    const std::string& w = head.text;
    if (w == "}") {
      if (tokens.size() > 1) { Error(l.PosOf(1), "expected the end of the line after '}'"); return; }
      // The root frame has to stay, since the code below relies on stack.back() being there for
      // the next line.
      if (stack.size() <= 1) { Error(headPos, "'}' without an open block"); return; }
      stack.pop_back();
      return;
    }
    if (w == "include") {
      // Passes the nesting reached so far, which is the file's own depth plus its open blocks.
      // Inside two repeats of the top file that is 0 + 3 - 1 = 2, and the included text is then
      // parsed at depth 3.
      HandleInclude(l, depth + static_cast<int>(stack.size()) - 1, *stack.back().into, includeStack, stack.back().multiplier);
      return;
    }
    if (w == "repeat") {
      Command c;
      c.op = Op::Repeat;
      c.pos = headPos;
      // The count has to be a literal because the multiplier is worked out now, before content is
      // available. Zero is allowed.
      auto n = ExpectInt(l, "a repeat count", 0, kMaxCommands);
      if (!n) return;
      if (!l.More() || l.Peek()->quoted || l.Peek()->text != "{") {
        Error(l.PosOf(l.next), "expected '{' after the repeat count");
        return;
      }
      ++l.next;
      if (!EndOfLine(l)) return;
      // The stack size already includes the root frame, so it equals the number of blocks there
      // would be with this one added. In the top file the sixteenth nested block passes and the
      // seventeenth is refused.
      if (depth + static_cast<int>(stack.size()) > kMaxDepth) {
        Error(headPos, fmt::format("blocks and includes nested deeper than {}", kMaxDepth));
        return;
      }
      c.count = *n;
      // A repeat of 5 inside a repeat of 10 gives 50, so a command in the inner block adds 50 to
      // the total. A count of 0 is treated as 1 here, so its body still counts against the limit.
      std::int64_t mult = stack.back().multiplier * std::max<std::int64_t>(*n, 1);
      // Clamping one above the limit still marks the total as exceeded and keeps the next product
      // near 1e12, far from 64-bit overflow.
      if (mult > kMaxCommands) mult = kMaxCommands + 1;
      stack.back().into->push_back(std::move(c));
      // The address must be taken after push_back, from the element in the vector. The body of the
      // local c is left moved-from.
      Command& placed = stack.back().into->back();
      stack.push_back(Frame{&placed.body, headPos, mult});
      return;
    }
    Command c;
    c.pos = headPos;
    if (!ParseCommand(l, w, c)) return;
    if (!EndOfLine(l)) return;
    // Counted only once the line has parsed cleanly, and weighted by the repeats around it.
    total_ += stack.back().multiplier;
    if (total_ > kMaxCommands) {
      // Later commands exceed the total as well, so the flag keeps this to one message for the
      // whole script.
      if (!tooMany_) Error(headPos, fmt::format("more than {} commands once repeats are unrolled", kMaxCommands));
      tooMany_ = true;
      return;
    }
    stack.back().into->push_back(std::move(c));
  }

  // Reads another file and splices its commands into the current list. The text is parsed into a
  // separate list first, so its commands can be counted with the surrounding multiplier and left
  // out when the file had errors. A boot inside it counts for the lines that follow the include.
  void HandleInclude(Line& l, int depth, std::vector<Command>& into, std::vector<std::string>& includeStack,
                     std::int64_t multiplier) {
    SourcePos headPos = l.PosOf(0);
    if (!l.More()) { Error(l.PosOf(l.next), "expected a file name after include"); return; }
    // Bare and quoted names are both accepted; a name with spaces needs the quotes.
    std::string name = l.tokens[l.next].text;
    SourcePos namePos = l.PosOf(l.next);
    ++l.next;
    if (!EndOfLine(l)) return;
    if (!reader_) { Error(namePos, "include is not available here"); return; }
    if (depth + 1 > kMaxDepth) { Error(headPos, fmt::format("blocks and includes nested deeper than {}", kMaxDepth)); return; }
    // Names are relative to the file holding the include, not to the working directory.
    // Normalizing makes a/../b.txt and b.txt the same key for the cycle test. The test compares
    // text only, so it doesn't follow symbolic links.
    std::filesystem::path base = std::filesystem::path(l.pos.file).parent_path();
    std::filesystem::path path = (base / name).lexically_normal();
    std::string key = path.string();
    // Compares against the chain of files now open, not against files seen before. A file may
    // therefore be included twice in a row, but not from within itself, directly or through
    // others.
    for (const auto& open : includeStack)
      if (open == key) { Error(namePos, fmt::format("include of '{}' includes itself", name)); return; }
    std::string error;
    // The reader must return no text on failure and put the reason into error.
    auto text = reader_(path, &error);
    if (!text) { Error(namePos, fmt::format("cannot read included file '{}': {}", key, error)); return; }
    includeStack.push_back(key);
    // The nested ParseText starts its root frame at multiplier 1 and adds to total_ as it goes.
    // The total is saved so that this unweighted count can be replaced below.
    std::int64_t saved = total_;
    std::vector<Command> body;
    std::size_t errorsBefore = out_.errors.size();
    ParseText(*text, key, depth + 1, body, includeStack);
    includeStack.pop_back();
    // Commands of an include inside a repeat run once per round.
    total_ = saved;
    // Recounts the parsed body with the includer's multiplier. Three plain commands included
    // inside a repeat of 100 were counted as 3 during parsing and now add 300.
    std::int64_t count = 0;
    // Walks the tree and scales m by the count of each nested repeat, with the same rules as
    // HandleLine: zero counts as one, and results are clamped just above the limit. The repeat
    // command itself isn't counted.
    std::function<void(const std::vector<Command>&, std::int64_t)> countAll = [&](const std::vector<Command>& cs,
                                                                                 std::int64_t m) {
      for (const auto& c : cs) {
        if (c.op == Op::Repeat)
          countAll(c.body, std::min<std::int64_t>(m * std::max<std::int64_t>(c.count, 1), kMaxCommands + 1));
        else
          count = std::min<std::int64_t>(count + m, kMaxCommands + 1);
      }
    };
    countAll(body, multiplier);
    total_ += count;
    if (total_ > kMaxCommands && !tooMany_) {
      tooMany_ = true;
      Error(headPos, fmt::format("more than {} commands once repeats are unrolled", kMaxCommands));
    }
    if (out_.errors.size() == errorsBefore)
      for (auto& c : body) into.push_back(std::move(c));
  }

  // Refuses leftover tokens. The line parsers stop after what they need, so this check is what
  // catches extra words.
  bool EndOfLine(Line& l) {
    if (l.More()) {
      Error(l.PosOf(l.next), fmt::format("expected the end of the line, found '{}'", l.tokens[l.next].text));
      return false;
    }
    return true;
  }

  // --- pieces ----------------------------------------------------------------

  const Token* Word(Line& l, std::string_view what) {
    // Takes a bare word or a string without telling them apart, so names with spaces can be
    // quoted. The returned pointer leads into the line's tokens and is valid while they are.
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {}", what)); return nullptr; }
    return &l.tokens[l.next++];
  }

  // A bare word from a fixed list.
  std::optional<std::string> Choice(Line& l, std::initializer_list<std::string_view> choices, std::string_view what) {
    // The choices are joined as "yes|no" for the messages, so an error names what would have been
    // accepted.
    std::string list;
    for (auto c : choices) list += (list.empty() ? "" : "|") + std::string(c);
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {} ({})", what, list)); return std::nullopt; }
    const Token& t = l.tokens[l.next];
    // A quoted token doesn't match even when its text is equal. On failure the position isn't
    // advanced.
    if (!t.quoted)
      for (auto c : choices)
        if (t.text == c) { ++l.next; return t.text; }
    Error(l.PosOf(l.next), fmt::format("expected {} ({}), found '{}'", what, list, t.text));
    return std::nullopt;
  }

  // Reads a literal whole number within [lo, hi], both ends included. Content expressions are
  // refused, because the numbers taken here are stored as fixed values during parsing.
  std::optional<std::int64_t> ExpectInt(Line& l, std::string_view what, std::int64_t lo, std::int64_t hi) {
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {}", what)); return std::nullopt; }
    const Token& t = l.tokens[l.next];
    auto v = t.quoted ? std::nullopt : ParseInt(t.text);
    if (!v) { Error(l.PosOf(l.next), fmt::format("expected {} (a whole number), found '{}'", what, t.text)); return std::nullopt; }
    if (*v < lo || *v > hi) {
      Error(l.PosOf(l.next), fmt::format("expected {} from {} to {}, found {}", what, lo, hi, *v));
      return std::nullopt;
    }
    ++l.next;
    return v;
  }

  // Any value: number, bool, word, string or expression.
  std::optional<Value> ParseValue(Line& l, std::string_view what) {
    // The token is consumed even if it turns out to be a malformed expression. MakeValue has then
    // reported the error and the caller gives up on the line.
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {}", what)); return std::nullopt; }
    const Token& t = l.tokens[l.next];
    SourcePos pos = l.PosOf(l.next);
    ++l.next;
    return MakeValue(t, pos);
  }

  // Decides the kind of a value from its spelling, and the order of the tests matters. 5 becomes
  // Int, 5.0 Float, true Bool and "5" String. Arithmetic is recognized only when a '$' is present,
  // so a bare 2*3 stays a string.
  std::optional<Value> MakeValue(const Token& t, const SourcePos& pos) {
    Value v;
    v.pos = pos;
    v.s = t.text;
    v.quoted = t.quoted;
    if (t.quoted) { v.kind = Value::Kind::String; return v; }
    if (t.text.find('$') != std::string::npos) {
      v.kind = Value::Kind::Expr;
      // A syntax error in the expression is found now, though its result has to wait for the
      // content.
      if (!ParseExpr(t.text, pos, v.program)) return std::nullopt;
      return v;
    }
    if (auto i = ParseInt(t.text)) { v.kind = Value::Kind::Int; v.i = *i; return v; }
    if (auto f = ParseFloat(t.text)) { v.kind = Value::Kind::Float; v.f = *f; return v; }
    if (t.text == "true" || t.text == "false") { v.kind = Value::Kind::Bool; v.b = t.text == "true"; return v; }
    v.kind = Value::Kind::String;
    return v;
  }

  // A number (literal or expression) within [lo, hi] when it is a literal.
  std::optional<Value> ParseNumber(Line& l, std::string_view what, double lo, double hi) {
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {}", what)); return std::nullopt; }
    // ParseValue moves past the token, so its index is kept for the error positions below.
    std::size_t at = l.next;
    auto v = ParseValue(l, what);
    if (!v) return std::nullopt;
    // The result isn't known until the content has been loaded, so there is nothing to compare
    // with the limits yet.
    if (v->kind == Value::Kind::Expr) return v;
    if (!v->IsNumber()) {
      Error(l.PosOf(at), fmt::format("expected {} (a number), found '{}'", what, v->s));
      return std::nullopt;
    }
    double d = v->AsDouble();
    if (d < lo || d > hi) {
      Error(l.PosOf(at), fmt::format("expected {} from {} to {}, found {}", what, Shortest(lo), Shortest(hi), v->s));
      return std::nullopt;
    }
    return v;
  }

  std::optional<Value> YesNo(Line& l) {
    // Remembered before Choice advances, so that the value carries the position of its own word.
    std::size_t at = l.next;
    auto c = Choice(l, {"yes", "no"}, "yes or no");
    if (!c) return std::nullopt;
    Value v;
    v.kind = Value::Kind::Bool;
    v.b = *c == "yes";
    v.s = *c;
    v.pos = l.PosOf(at);
    return v;
  }

  // Compiles an expression to postfix steps. $content.a+2*3 becomes Ref .a, Number 2, Number 3,
  // Mul, Add, which Resolve can run with a simple stack. A token ends at a blank, so an unquoted
  // expression can't contain spaces.
  bool ParseExpr(const std::string& text, const SourcePos& pos, std::vector<Value::Step>& program) {
    ExprParser p{text, 0, pos, program, this};
    if (!p.Sum()) return false;
    // Sum stops at the first character it can't use. Text left over, such as a parenthesis, means
    // the expression is malformed.
    if (p.i != text.size()) {
      p.Fail(fmt::format("expected '+', '-', '*', '/' or the end of the value, found '{}'", text[p.i]));
      return false;
    }
    return true;
  }

  // Recursive descent with one method per precedence level: Sum calls Product, which calls Unary,
  // which calls Primary. A method appends its operands before its own step, and that order is the
  // postfix program.
  struct ExprParser {
    const std::string& t;
    std::size_t i;
    SourcePos pos;
    std::vector<Value::Step>& program;
    Parser* parser;
    int depth = 0;

    int Col() const { return pos.column + static_cast<int>(i); }
    void Fail(std::string message) { parser->Error(SourcePos{pos.file, pos.line, Col()}, std::move(message)); }

    // The loop, rather than recursion on the right, makes the operators left-associative: 9-3-2 is
    // computed as (9-3)-2 = 4.
    bool Sum() {
      if (!Product()) return false;
      while (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        char op = t[i++];
        // Taken after the operator is consumed, so a run-time error points at the right operand.
        // For $content.a/0 starting at column 10 the '/' is at column 20, and a division by zero
        // is reported at column 21.
        int col = Col();
        if (!Product()) return false;
        program.push_back(Value::Step{op == '+' ? Value::Step::Op::Add : Value::Step::Op::Sub, 0, true, {}, col});
      }
      return true;
    }
    bool Product() {
      if (!Unary()) return false;
      while (i < t.size() && (t[i] == '*' || t[i] == '/')) {
        char op = t[i++];
        int col = Col();
        if (!Unary()) return false;
        program.push_back(Value::Step{op == '*' ? Value::Step::Op::Mul : Value::Step::Op::Div, 0, true, {}, col});
      }
      return true;
    }
    bool Unary() {
      if (i < t.size() && t[i] == '-') {
        // Unary calls itself for each minus, so the limit keeps a long run of '-' from using up
        // the call stack.
        if (++depth > 64) { Fail("expression nested too deeply"); return false; }
        ++i;
        int col = Col();
        if (!Unary()) return false;
        program.push_back(Value::Step{Value::Step::Op::Neg, 0, true, {}, col});
        return true;
      }
      return Primary();
    }
    // Reads a content reference or an unsigned number. Signs belong to Unary, and exponents aren't
    // part of a number inside an expression.
    bool Primary() {
      int col = Col();
      if (i < t.size() && t[i] == '$') {
        static constexpr std::string_view kRoot = "$content";
        if (t.compare(i, kRoot.size(), kRoot) != 0) { Fail("expected a reference of the form $content.path"); return false; }
        i += kRoot.size();
        std::size_t startPath = i;
        while (i < t.size()) {
          if (t[i] == '.') {
            ++i;
            std::size_t s = i;
            while (i < t.size() && IsIdentChar(t[i])) ++i;
            if (i == s) { Fail("expected a field name after '.'"); return false; }
          } else if (t[i] == '[') {
            ++i;
            std::size_t s = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
            // At most nine digits, so std::stoul in Lookup can't overflow on the index.
            if (i == s || i - s > 9) { Fail("expected an index (a whole number) after '['"); return false; }
            if (i >= t.size() || t[i] != ']') { Fail("expected ']'"); return false; }
            ++i;
          } else {
            break;
          }
        }
        if (i == startPath) { Fail("expected '.' or '[' after $content"); return false; }
        // The stored reference leaves out "$content": $content.levels[2].speed is kept as
        // .levels[2].speed, the form Lookup walks.
        program.push_back(Value::Step{Value::Step::Op::Ref, 0, true, t.substr(startPath, i - startPath), col});
        return true;
      }
      std::size_t s = i;
      while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
      if (i == s) { Fail("expected a number or a $content reference"); return false; }
      std::string_view num(t.data() + s, i - s);
      // The integer attempt comes first because it sets the flag that lets the result stay an Int.
      // 2 is marked as an integer and 2.0 is not.
      if (auto n = ParseInt(num)) {
        program.push_back(Value::Step{Value::Step::Op::Number, static_cast<double>(*n), true, {}, col});
        return true;
      }
      if (auto f = ParseFloat(num)) {
        program.push_back(Value::Step{Value::Step::Op::Number, *f, false, {}, col});
        return true;
      }
      Fail(fmt::format("expected a number, found '{}'", num));
      return false;
    }
  };

  // `Component.member`, `Component.member[i]`; with allowPath also `/path`.
  std::optional<Target> ParseTarget(Line& l, bool allowPath) {
    std::string_view what = allowPath ? "Component.field or an object path starting with '/'" : "Component.field";
    if (!l.More()) { Error(l.PosOf(l.next), fmt::format("expected {}", what)); return std::nullopt; }
    const Token& t = l.tokens[l.next];
    SourcePos pos = l.PosOf(l.next);
    ++l.next;
    Target target;
    target.pos = pos;
    // Tested before the quoted check below, so a path may be written as a string and contain
    // spaces. The Component.member form has to be bare.
    if (allowPath && !t.text.empty() && t.text[0] == '/') {
      if (t.text.size() < 2) { Error(pos, "expected an object name after '/'"); return std::nullopt; }
      target.path = t.text;
      return target;
    }
    std::string_view s = t.text;
    std::size_t dot = s.find('.');
    if (t.quoted || dot == std::string_view::npos || !IsIdent(s.substr(0, dot))) {
      Error(pos, fmt::format("expected {}, found '{}'", what, t.text));
      return std::nullopt;
    }
    target.component = std::string(s.substr(0, dot));
    std::string_view rest = s.substr(dot + 1);
    // Without a bracket this is npos, and the substr on the next line then takes the whole rest as
    // the member name.
    std::size_t bracket = rest.find('[');
    std::string_view member = rest.substr(0, bracket);
    if (!IsIdent(member)) {
      Error(SourcePos{pos.file, pos.line, pos.column + static_cast<int>(dot) + 1},
            fmt::format("expected a field name after '{}.', found '{}'", target.component, member));
      return std::nullopt;
    }
    target.member = std::string(member);
    if (bracket != std::string_view::npos) {
      std::string_view idx = rest.substr(bracket + 1);
      // Column of the first character after '['. For Player.hp[3] at column 14, dot is 6 and
      // bracket is 2, so this gives 14 + 6 + 1 + 2 + 1 = 24, where the 3 stands.
      int col = pos.column + static_cast<int>(dot + 1 + bracket + 1);
      if (idx.empty() || idx.back() != ']') { Error(SourcePos{pos.file, pos.line, col}, "expected an index and ']'"); return std::nullopt; }
      idx.remove_suffix(1);
      auto n = ParseInt(idx);
      // The upper limit also makes the narrowing to int below lossless.
      if (!n || *n < 0 || *n > 1'000'000) {
        Error(SourcePos{pos.file, pos.line, col}, fmt::format("expected an index from 0 to 1000000, found '{}'", idx));
        return std::nullopt;
      }
      target.index = static_cast<int>(*n);
    }
    return target;
  }

  // `Component.Handler`: no index.
  std::optional<Target> ParseHandler(Line& l) {
    std::size_t at = l.next;
    auto t = ParseTarget(l, false);
    if (!t) return std::nullopt;
    if (t->index) { Error(l.PosOf(at), "expected Component.Handler without an index"); return std::nullopt; }
    return t;
  }

  // Order is checked against the text as it is parsed, not at run time: a boot counts from its
  // line onward, including one found in an included file. The error points at the command word.
  bool NeedBoot(Line& l, std::string_view what) {
    if (!booted_) { Error(l.PosOf(0), fmt::format("{} before boot: expected 'boot' first", what)); return false; }
    return true;
  }
  bool NeedSetup(Line& l, std::string_view what) {
    if (booted_) { Error(l.PosOf(0), fmt::format("{} is a set-up command: expected it before boot", what)); return false; }
    return true;
  }

  // Optional `keyword K` and `extra K V` clauses.
  bool AdClauses(Line& l, Command& c) {
    // Clauses may be mixed and repeated, and they are kept in the order written. The loop runs to
    // the end of the line, so nothing is left for EndOfLine after a success.
    while (l.More()) {
      const Token& t = l.tokens[l.next];
      if (!t.quoted && t.text == "keyword") {
        ++l.next;
        const Token* k = Word(l, "a keyword after 'keyword'");
        if (!k) return false;
        c.keywords.push_back(k->text);
      } else if (!t.quoted && t.text == "extra") {
        ++l.next;
        const Token* k = Word(l, "an extra's key after 'extra'");
        if (!k) return false;
        auto v = ParseValue(l, "an extra's value");
        if (!v) return false;
        c.extras.emplace_back(k->text, std::move(*v));
      } else {
        Error(l.PosOf(l.next), fmt::format("expected 'keyword', 'extra' or the end of the line, found '{}'", t.text));
        return false;
      }
    }
    return true;
  }

  // Fills c from the words after the command name and returns false once an error has been
  // reported. The caller then throws c away, so a half-filled command is harmless. Extra words are
  // not looked at here, since HandleLine calls EndOfLine afterwards.
  bool ParseCommand(Line& l, const std::string& w, Command& c) {
    if (w == "seed") {
      c.op = Op::Seed;
      if (!NeedSetup(l, "seed")) return false;
      auto n = ExpectInt(l, "a seed", 0, std::numeric_limits<std::int64_t>::max());
      if (!n) return false;
      c.value = IntValue(*n);
      return true;
    }
    if (w == "fps") {
      c.op = Op::Fps;
      if (!NeedSetup(l, "fps")) return false;
      auto n = ExpectInt(l, "frames per second", 1, 1000);
      if (!n) return false;
      c.value = IntValue(*n);
      return true;
    }
    if (w == "pref") {
      c.op = Op::Pref;
      if (!NeedSetup(l, "pref")) return false;
      const Token* k = Word(l, "a preference key");
      if (!k) return false;
      c.word = k->text;
      // The limits are those of a signed 32-bit integer.
      auto v = ParseNumber(l, "a preference value", -2147483648.0, 2147483647.0);
      if (!v) return false;
      // A literal with a fraction part is refused even when it is whole, so 5.0 is an error where
      // 5 is accepted. An expression passes, as its kind isn't known yet.
      if (v->kind == Value::Kind::Float) { Error(v->pos, fmt::format("expected a preference value (a whole number), found '{}'", v->s)); return false; }
      c.value = *v;
      return true;
    }
    if (w == "remote") {
      if (!NeedSetup(l, "remote")) return false;
      const Token* k = Word(l, "a remote configuration key or 'fetch'");
      if (!k) return false;
      // Only the bare word selects the fetch form. A key that is really called fetch can be
      // written in quotes.
      if (!k->quoted && k->text == "fetch") {
        c.op = Op::RemoteFetch;
        auto o = Choice(l, {"ok", "throttled", "failed", "pending"}, "a fetch outcome");
        if (!o) return false;
        c.word = *o;
        return true;
      }
      c.op = Op::Remote;
      c.word = k->text;
      auto b = Choice(l, {"true", "false"}, "a remote value");
      if (!b) return false;
      Value v;
      v.kind = Value::Kind::Bool;
      v.b = *b == "true";
      c.value = v;
      return true;
    }
    if (w == "ads") {
      auto sub = Choice(l, {"fill", "latency", "video", "close-early"}, "an ads setting");
      if (!sub) return false;
      // Returns before the set-up check, so close-early is accepted before and after boot while
      // the other ads settings must come before it.
      if (*sub == "close-early") { c.op = Op::AdsCloseEarly; return true; }
      if (!NeedSetup(l, "ads " + *sub)) return false;
      if (*sub == "fill") {
        c.op = Op::AdsFill;
        auto v = ParseNumber(l, "a fill rate", 0.0, 1.0);
        if (!v) return false;
        c.value = *v;
      } else if (*sub == "latency") {
        c.op = Op::AdsLatency;
        auto v = ParseNumber(l, "a latency in seconds", 0.0, 60.0);
        if (!v) return false;
        c.value = *v;
      } else {
        c.op = Op::AdsVideo;
        auto v = ParseNumber(l, "a video length in seconds", 0.01, 3600.0);
        if (!v) return false;
        c.value = *v;
      }
      return true;
    }
    if (w == "date") {
      if (!l.More()) { Error(l.PosOf(l.next), "expected a date YYYY-MM-DD or +N days"); return false; }
      const Token& t = l.tokens[l.next];
      SourcePos pos = l.PosOf(l.next);
      ++l.next;
      // A leading sign separates a shift such as "+7 days" from a calendar date, which starts with
      // a digit.
      if (!t.quoted && !t.text.empty() && (t.text[0] == '+' || t.text[0] == '-')) {
        auto n = ParseInt(t.text);
        if (!n || *n < -36500 || *n > 36500) { Error(pos, fmt::format("expected +N days with N from -36500 to 36500, found '{}'", t.text)); return false; }
        auto unit = Choice(l, {"days", "day"}, "'days'");
        if (!unit) return false;
        c.op = Op::DateShift;
        c.value = IntValue(*n);
        return true;
      }
      c.op = Op::Date;
      int y = 0, m = 0, d = 0;
      if (t.quoted || !ParseDate(t.text, y, m, d)) {
        Error(pos, fmt::format("expected a date YYYY-MM-DD (years 1970 to 9999) or +N days, found '{}'", t.text));
        return false;
      }
      // Year, month and day are stored in this order, and the original text is kept beside them.
      c.values = {IntValue(y), IntValue(m), IntValue(d)};
      c.word = t.text;
      return true;
    }
    if (w == "boot") {
      c.op = Op::Boot;
      if (booted_) { Error(l.PosOf(0), "the game is already booted: expected 'relaunch' for a second start"); return false; }
      // From here on the set-up commands are refused and the run-time commands are accepted.
      booted_ = true;
      return true;
    }
    if (w == "relaunch") {
      c.op = Op::Relaunch;
      return NeedBoot(l, "relaunch");
    }
    if (w == "dump") {
      c.op = Op::Dump;
      return NeedBoot(l, "dump");
    }
    if (w == "wait") {
      c.op = Op::Wait;
      if (!NeedBoot(l, "wait")) return false;
      auto v = ParseNumber(l, "seconds to wait", 0.0, kMaxWaitSeconds);
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (w == "frames") {
      c.op = Op::Frames;
      if (!NeedBoot(l, "frames")) return false;
      auto n = ExpectInt(l, "a frame count", 1, kMaxFrames);
      if (!n) return false;
      c.value = IntValue(*n);
      return true;
    }
    if (w == "press" || w == "call") {
      c.op = w == "press" ? Op::Press : Op::Call;
      if (!NeedBoot(l, w)) return false;
      // The handler is checked for shape only, as the parser has no knowledge of which components
      // exist.
      auto t = ParseHandler(l);
      if (!t) return false;
      c.target = *t;
      if (l.More()) {
        auto v = ParseValue(l, "an argument");
        if (!v) return false;
        c.value = *v;
      }
      return true;
    }
    if (w == "input") {
      c.op = Op::Input;
      if (!NeedBoot(l, "input")) return false;
      auto kind = Choice(l, {"down", "up", "tap"}, "an input action");
      if (!kind) return false;
      c.word = *kind;
      const Token* n = Word(l, "a button or key name");
      if (!n) return false;
      c.word2 = n->text;
      return true;
    }
    if (w == "axis") {
      c.op = Op::Axis;
      if (!NeedBoot(l, "axis")) return false;
      const Token* n = Word(l, "an axis name");
      if (!n) return false;
      c.word2 = n->text;
      auto v = ParseNumber(l, "an axis value", -1.0, 1.0);
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (w == "expect") {
      c.op = Op::Expect;
      if (!NeedBoot(l, "expect")) return false;
      return ParseExpect(l, c);
    }
    Error(l.PosOf(0), fmt::format("unknown command '{}': expected one of seed, fps, pref, remote, ads, date, boot, "
                                  "relaunch, wait, frames, press, call, input, axis, expect, dump, include, repeat",
                                  w));
    return false;
  }

  // Checks the YYYY-MM-DD shape and that the day exists. Testing the length and the digits first
  // means std::stoi can't throw.
  static bool ParseDate(std::string_view s, int& y, int& m, int& d) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
      if (s[i] < '0' || s[i] > '9') return false;
    y = std::stoi(std::string(s.substr(0, 4)));
    m = std::stoi(std::string(s.substr(5, 2)));
    d = std::stoi(std::string(s.substr(8, 2)));
    if (y < 1970 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2024-02-29 and 2000-02-29 are valid, while 2100-02-29 is not, because
    // 2100 divides by 100 but not by 400.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int last = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= last;
  }

  // Parses the part after expect: an optional no, the kind of check, then the operands of that
  // kind. Which fields of the command are filled depends on the check, so code that reads them has
  // to look at c.check first.
  bool ParseExpect(Line& l, Command& c) {
    if (l.More() && !l.Peek()->quoted && l.Peek()->text == "no") {
      c.negated = true;
      ++l.next;
    }
    std::size_t kindAt = l.next;
    auto kind = Choice(l,
                       {"scene", "build-index", "pref", "timescale", "field", "active", "text", "fill", "position",
                        "interactable", "enabled", "playing", "target", "log", "sound", "ad", "network", "analytics"},
                       "a check");
    if (!kind) return false;
    const std::string& k = *kind;
    // The other kinds compare a value that can be stated directly, and a leading no is rejected
    // for them.
    bool negatable = k == "scene" || k == "log" || k == "sound" || k == "ad" || k == "network" || k == "analytics";
    if (c.negated && !negatable) {
      Error(l.PosOf(kindAt), fmt::format("'expect no' takes scene, log, sound, ad, network or analytics, not '{}'", k));
      return false;
    }
    if (k == "scene") {
      c.check = Check::Scene;
      const Token* n = Word(l, "a scene name");
      if (!n) return false;
      c.word2 = n->text;
      return true;
    }
    if (k == "build-index") {
      c.check = Check::BuildIndex;
      auto n = ExpectInt(l, "a build index", -1, 1000);
      if (!n) return false;
      c.value = IntValue(*n);
      return true;
    }
    if (k == "pref") {
      c.check = Check::Pref;
      const Token* key = Word(l, "a preference key");
      if (!key) return false;
      c.word = key->text;
      // The bare word absent replaces the value, and c.value is then left unset.
      if (l.More() && !l.Peek()->quoted && l.Peek()->text == "absent") {
        ++l.next;
        c.absent = true;
        return true;
      }
      auto v = ParseNumber(l, "a preference value or 'absent'", -2147483648.0, 2147483647.0);
      if (!v) return false;
      if (v->kind == Value::Kind::Float) { Error(v->pos, "expected a whole number for a preference value"); return false; }
      c.value = *v;
      return true;
    }
    if (k == "timescale") {
      c.check = Check::TimeScale;
      auto v = ParseNumber(l, "a time scale", 0.0, 100.0);
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (k == "field" || k == "text" || k == "fill") {
      c.check = k == "field" ? Check::Field : k == "text" ? Check::Text : Check::Fill;
      auto t = ParseTarget(l, false);
      if (!t) return false;
      c.target = *t;
      auto v = k == "fill" ? ParseNumber(l, "a fill amount", -1e9, 1e9) : ParseValue(l, k == "text" ? "a text" : "a value");
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (k == "active" || k == "interactable" || k == "enabled" || k == "playing") {
      c.check = k == "active" ? Check::Active : k == "interactable" ? Check::Interactable
                : k == "enabled" ? Check::Enabled : Check::Playing;
      auto t = ParseTarget(l, false);
      if (!t) return false;
      c.target = *t;
      auto v = YesNo(l);
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (k == "position") {
      c.check = Check::Position;
      auto t = ParseTarget(l, true);
      if (!t) return false;
      c.target = *t;
      // Exactly three numbers are required, and they are stored in the order x, y, z.
      for (const char* axis : {"x", "y", "z"}) {
        auto v = ParseNumber(l, fmt::format("the {} coordinate", axis), -1e9, 1e9);
        if (!v) return false;
        c.values.push_back(*v);
      }
      return true;
    }
    if (k == "target") {
      c.check = Check::TargetOf;
      auto t = ParseTarget(l, false);
      if (!t) return false;
      c.target = *t;
      const Token* p = Word(l, "an object path starting with '/', or 'none'");
      if (!p) return false;
      if (p->text != "none" && (p->text.size() < 2 || p->text[0] != '/')) {
        // Word has already moved past the token, hence the step back to find its position.
        Error(l.PosOf(l.next - 1), fmt::format("expected an object path starting with '/', or 'none', found '{}'", p->text));
        return false;
      }
      c.word2 = p->text;
      return true;
    }
    if (k == "log") {
      c.check = Check::Log;
      auto level = Choice(l, {"info", "warning", "error"}, "a log level");
      if (!level) return false;
      c.word = *level;
      // As a bare word, prefix is a flag. To look for the logged text "prefix" itself, it has to
      // be quoted.
      if (l.More() && !l.Peek()->quoted && l.Peek()->text == "prefix") {
        ++l.next;
        c.prefix = true;
      }
      auto v = ParseValue(l, "the logged text");
      if (!v) return false;
      c.value = *v;
      return true;
    }
    if (k == "sound") {
      c.check = Check::Sound;
      const Token* n = Word(l, "a sound name");
      if (!n) return false;
      c.word2 = n->text;
      return true;
    }
    if (k == "ad") {
      c.check = Check::Ad;
      const Token* op = Word(l, "an advertising operation");
      if (!op) return false;
      if (op->quoted || !IsIdent(op->text)) { Error(l.PosOf(l.next - 1), fmt::format("expected an advertising operation, found '{}'", op->text)); return false; }
      c.word = op->text;
      // The unit is optional, so the next token is taken as one unless it is a bare keyword or
      // extra, which starts the clauses. A unit with one of those names must be quoted.
      if (l.More() && (l.Peek()->quoted || (l.Peek()->text != "keyword" && l.Peek()->text != "extra"))) {
        auto u = ParseValue(l, "an ad unit");
        if (!u) return false;
        c.value = *u;
      }
      return AdClauses(l, c);
    }
    if (k == "network") {
      c.check = Check::Network;
      auto what = Choice(l, {"request", "show"}, "what the network received");
      if (!what) return false;
      c.word = *what;
      auto format = Choice(l, {"banner", "interstitial", "rewarded"}, "an ad format");
      if (!format) return false;
      c.word2 = *format;
      if (l.More() && (l.Peek()->quoted || (l.Peek()->text != "keyword" && l.Peek()->text != "extra"))) {
        auto u = ParseValue(l, "an ad unit");
        if (!u) return false;
        c.value = *u;
      }
      return AdClauses(l, c);
    }
    // analytics
    c.check = Check::Analytics;
    // Choice let through only listed kinds and the others have returned above, so analytics is
    // what remains.
    const Token* ev = Word(l, "an analytics event name");
    if (!ev) return false;
    c.word = ev->text;
    while (l.More()) {
      const Token& t = l.tokens[l.next];
      SourcePos pos = l.PosOf(l.next);
      // Splits at the first '=', so a value may contain further ones. An empty name, as in =5, is
      // refused.
      std::size_t eq = t.text.find('=');
      if (t.quoted || eq == std::string::npos || eq == 0) {
        Error(pos, fmt::format("expected PARAM=VALUE, found '{}'", t.text));
        return false;
      }
      ++l.next;
      // The value gets its own column for error messages. For score=5 at column 20, eq is 5 and
      // the value stands at 20 + 5 + 1 = 26.
      Token valueToken{t.text.substr(eq + 1), false, t.column + static_cast<int>(eq) + 1};
      // An empty right side followed by a string is the PARAM="value" form that Tokenize splits in
      // two. Using the whole quoted token keeps the value a string, so PARAM="5" doesn't turn into
      // a number.
      if (valueToken.text.empty() && l.More() && l.Peek()->quoted) {
        valueToken = l.tokens[l.next];
        pos = l.PosOf(l.next);
        ++l.next;
      } else {
        pos.column = valueToken.column;
      }
      auto v = MakeValue(valueToken, pos);
      if (!v) return false;
      // Pushed together with the value, so names[n] belongs to values[n].
      c.names.push_back(t.text.substr(0, eq));
      c.values.push_back(*v);
    }
    return true;
  }

  const IncludeReader& reader_;
  Script& out_;
  std::vector<std::string> files_;
  // Commands counted so far with repeats unrolled. HandleInclude rewinds it and adds a weighted
  // count once the included file is parsed.
  std::int64_t total_ = 0;
  bool tooMany_ = false;
  // Follows the order of lines in the text and isn't reset between files.
  bool booted_ = false;
};

}  // namespace

std::string SourcePos::ToString() const { return fmt::format("{}:{}:{}", file, line, column); }

// Numbers are printed from the resolved number, because Resolve leaves the expression's source
// text in place when the result is numeric. An expression not yet resolved prints as it was
// written.
std::string Value::Text() const {
  switch (kind) {
    case Kind::Int: return fmt::format("{}", i);
    case Kind::Float: return Shortest(f);
    case Kind::Bool: return b ? "true" : "false";
    case Kind::String:
    case Kind::Expr: return s;
  }
  return s;
}

// Gives back the notation ParseTarget reads: the path if there is one, else Component.member with
// an optional [index].
std::string Target::Text() const {
  if (!path.empty()) return path;
  std::string t = component + "." + member;
  if (index) t += fmt::format("[{}]", *index);
  return t;
}

// Parses text already in memory. Either the errors are empty and the commands complete, or the
// command list is empty, so a script with mistakes can't be run in part. An empty reader makes an
// include an error.
Script ParseScript(std::string_view text, const std::string& fileName, const IncludeReader& reader) {
  Script script;
  Parser parser(reader, script);
  // The script's own name opens the chain, in the same normalized form HandleInclude uses, so an
  // included file can't pull the top script in again.
  std::vector<std::string> includeStack{std::filesystem::path(fileName).lexically_normal().string()};
  parser.ParseText(text, fileName, 0, script.commands, includeStack);
  if (!script.errors.empty()) script.commands.clear();
  return script;
}

namespace {
// Reads a whole file, or returns no text and sets *error, which must not be null. It has the shape
// of an include reader and is used as one by ParseScriptFile.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) { *error = "no such file"; return std::nullopt; }
  // Directories, pipes and devices are turned away before anything is opened, since reading them
  // could fail oddly or block.
  if (!std::filesystem::is_regular_file(status)) { *error = "not a regular file"; return std::nullopt; }
  auto size = std::filesystem::file_size(path, ec);
  if (ec) { *error = ec.message(); return std::nullopt; }
  // The limit is 4 x 1,048,576 = 4,194,304 bytes, and a file of exactly that size is still
  // accepted.
  if (size > (4u << 20)) { *error = "larger than 4 MiB"; return std::nullopt; }
  // Binary mode keeps the bytes as they are on disk; ParseText deals with '\r' itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) { *error = "cannot be opened"; return std::nullopt; }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

Script ParseScriptFile(const std::filesystem::path& path) {
  std::string error;
  auto text = ReadFile(path, &error);
  if (!text) {
    Script s;
    // No line was read, so the position is given as 0:0 to keep the usual file:line:column form.
    s.errors.push_back(fmt::format("{}:0:0: cannot read the script: {}", path.string(), error));
    return s;
  }
  return ParseScript(*text, path.string(), ReadFile);
}

namespace {

// Follows a path such as .levels[2].speed from a non-null node. The path must already have been
// checked by Primary or Interpolate, because the steps aren't validated again. On failure *missing
// holds the path up to and including the step that failed: .levels[5].name with three levels gives
// .levels[5].
const nlohmann::json* Lookup(const nlohmann::json* node, std::string_view path, std::string* missing) {
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      std::size_t s = ++i;
      while (i < path.size() && path[i] != '.' && path[i] != '[') ++i;
      std::string key(path.substr(s, i - s));
      // The test must come first: operator[] on a const JSON object requires the key to exist.
      if (!node->is_object() || !node->contains(key)) { *missing = std::string(path.substr(0, i)); return nullptr; }
      node = &(*node)[key];
    } else {
      std::size_t s = ++i;
      while (i < path.size() && path[i] != ']') ++i;
      std::size_t index = std::stoul(std::string(path.substr(s, i - s)));
      ++i;
      if (!node->is_array() || index >= node->size()) { *missing = std::string(path.substr(0, i)); return nullptr; }
      node = &(*node)[index];
    }
  }
  return node;
}

// "${content.PATH}" inside a quoted string becomes the value found there.
bool Interpolate(Value& v, const nlohmann::json* content, std::vector<std::string>& errors) {
  // The marker has no '.' or '}' so that a slip like ${contents} is reported as a bad reference
  // and not left in the text.
  static constexpr std::string_view kOpen = "${content";
  // Built apart from the source and moved over at the end. Inserted text is therefore not searched
  // for further references, and a failure leaves the value unchanged.
  std::string out;
  std::size_t i = 0;
  while (i < v.s.size()) {
    std::size_t at = v.s.find(kOpen, i);
    if (at == std::string::npos) {
      out += v.s.substr(i);
      break;
    }
    out += v.s.substr(i, at - i);
    // The value's column is that of the opening quote, hence the extra 1. With the quote at column
    // 14 and the marker at offset 6 the error points at column 21.
    int column = v.pos.column + 1 + static_cast<int>(at);
    auto fail = [&](std::string message) {
      errors.push_back(fmt::format("{}: {}", SourcePos{v.pos.file, v.pos.line, column}.ToString(), message));
      return false;
    };
    std::size_t close = v.s.find('}', at);
    if (close == std::string::npos) return fail("expected '}' to close ${content...}");
    std::string path = v.s.substr(at + kOpen.size(), close - at - kOpen.size());
    bool valid = !path.empty();
    for (std::size_t k = 0; k < path.size() && valid; ++k) {
      char c = path[k];
      valid = IsIdentChar(c) || c == '.' || c == '[' || c == ']';
    }
    if (valid) {
      // Same shape as a reference: .name or [digits] steps.
      std::size_t k = 0;
      while (k < path.size() && valid) {
        if (path[k] == '.') {
          std::size_t b = ++k;
          while (k < path.size() && IsIdentChar(path[k])) ++k;
          valid = k > b;
        } else if (path[k] == '[') {
          std::size_t b = ++k;
          while (k < path.size() && path[k] >= '0' && path[k] <= '9') ++k;
          // Same nine-digit limit as in the expression parser, needed again because this path also
          // ends in std::stoul inside Lookup.
          valid = k > b && k - b <= 9 && k < path.size() && path[k] == ']';
          ++k;
        } else {
          valid = false;
        }
      }
    }
    if (!valid) return fail("expected ${content.path} with .name and [index] steps");
    if (!content) return fail("no content is loaded to look up ${content" + path + "}");
    std::string missing;
    const nlohmann::json* node = Lookup(content, path, &missing);
    if (!node) return fail(fmt::format("$content{} names nothing in the content (no $content{})", path, missing));
    // Strings are inserted as they are, since dump() would wrap them in quotes. Null, arrays and
    // objects have no single text form and are refused.
    if (node->is_string())
      out += node->get<std::string>();
    else if (node->is_number_integer())
      out += fmt::format("{}", node->get<std::int64_t>());
    else if (node->is_number() || node->is_boolean())
      out += node->dump();
    else
      return fail(fmt::format("$content{} is not a single value", path));
    i = close + 1;
  }
  v.s = std::move(out);
  return true;
}

// Turns one value into its final form in place. Quoted strings get their references filled in,
// expressions are run, and the rest passes untouched. With 10 at .base, $content.base+2*3 builds
// the stack 10, 2, 3, then 10, 6, then 16, and becomes the Int 16.
bool Resolve(Value& v, const nlohmann::json* content, std::vector<std::string>& errors) {
  if (v.kind == Value::Kind::String && v.quoted && v.s.find("${content") != std::string::npos)
    return Interpolate(v, content, errors);
  if (v.kind != Value::Kind::Expr) return true;
  // Arithmetic is done in double, with a flag that tells whether the result is still a whole
  // number.
  struct Item {
    double d;
    bool isInt;
  };
  std::vector<Item> stack;
  std::optional<std::string> text;
  auto fail = [&](int column, std::string message) {
    errors.push_back(fmt::format("{}: {}", SourcePos{v.pos.file, v.pos.line, column}.ToString(), message));
    return false;
  };
  for (const auto& step : v.program) {
    switch (step.op) {
      case Value::Step::Op::Number: stack.push_back({step.number, step.isInt}); break;
      case Value::Step::Op::Ref: {
        if (!content) return fail(step.column, "no content is loaded to look up $content" + step.ref);
        std::string missing;
        const nlohmann::json* node = Lookup(content, step.ref, &missing);
        if (!node) return fail(step.column, fmt::format("$content{} names nothing in the content (no $content{})", step.ref, missing));
        if (node->is_number_integer()) {
          stack.push_back({static_cast<double>(node->get<std::int64_t>()), true});
        } else if (node->is_number()) {
          stack.push_back({node->get<double>(), false});
        } else if (node->is_string() && v.program.size() == 1) {
          text = node->get<std::string>();
        } else if (node->is_boolean() && v.program.size() == 1) {
          v.kind = Value::Kind::Bool;
          v.b = node->get<bool>();
          v.s = v.b ? "true" : "false";
          v.program.clear();
          return true;
        } else {
          return fail(step.column, fmt::format("$content{} is not a number", step.ref));
        }
        break;
      }
      // Negation keeps the integer flag as it is.
      case Value::Step::Op::Neg:
        stack.back().d = -stack.back().d;
        break;
      default: {
        // The right operand is on top. The reference to the left one is taken after the pop and
        // updated in place. The parser writes two operands before each binary step, so both are
        // there.
        Item b = stack.back();
        stack.pop_back();
        Item& a = stack.back();
        if (step.op == Value::Step::Op::Div) {
          if (b.d == 0.0) return fail(step.column, "division by zero");
          a.d /= b.d;
          // Division gives a Float even when it comes out even, so 6/2 is the Float 3 and not an
          // Int.
          a.isInt = false;
          break;
        }
        if (step.op == Value::Step::Op::Add) a.d += b.d;
        else if (step.op == Value::Step::Op::Sub) a.d -= b.d;
        else a.d *= b.d;
        a.isInt = a.isInt && b.isInt;
        break;
      }
    }
  }
  // Must come before the stack is read: a string reference pushes nothing, so the stack is empty
  // here.
  if (text) {
    v.kind = Value::Kind::String;
    v.s = *text;
    v.program.clear();
    return true;
  }
  Item r = stack.back();
  if (!std::isfinite(r.d)) return fail(v.pos.column, "the value is not a finite number");
  // Below 9e15, which is under 2^53, a double still holds whole numbers exactly. Larger results
  // are kept as Float.
  if (r.isInt && std::fabs(r.d) < 9e15) {
    v.kind = Value::Kind::Int;
    v.i = static_cast<std::int64_t>(r.d);
  } else {
    v.kind = Value::Kind::Float;
    v.f = r.d;
  }
  v.program.clear();
  return true;
}

void ResolveAll(std::vector<Command>& commands, const nlohmann::json* content, std::vector<std::string>& errors) {
  for (auto& c : commands) {
    // The return value is ignored on purpose of collecting: a failed value has added its message,
    // and the walk goes on so one pass reports them together. Names, keywords and targets aren't
    // visited, so a $content written there stays plain text.
    if (c.value) Resolve(*c.value, content, errors);
    for (auto& v : c.values) Resolve(v, content, errors);
    for (auto& e : c.extras) Resolve(e.second, content, errors);
    ResolveAll(c.body, content, errors);
  }
}

}  // namespace

// Second pass, run on a parsed script once the content is known. An empty result means the values
// were resolved; after errors some may still be expressions. A null content is fine for a script
// without references, while one with references gets an error for them.
std::vector<std::string> ResolveContent(Script& script, const nlohmann::json* content) {
  std::vector<std::string> errors;
  ResolveAll(script.commands, content, errors);
  return errors;
}

// Gives the script's spelling of a command as a view of a string literal, so it needs no owner.
// With no default case, compilers that check enum switches can point out a new Op that lacks a
// name.
std::string_view ToString(Op op) {
  switch (op) {
    case Op::Seed: return "seed";
    case Op::Fps: return "fps";
    case Op::Pref: return "pref";
    case Op::Remote: return "remote";
    case Op::RemoteFetch: return "remote fetch";
    case Op::AdsFill: return "ads fill";
    case Op::AdsLatency: return "ads latency";
    case Op::AdsVideo: return "ads video";
    case Op::AdsCloseEarly: return "ads close-early";
    case Op::Date: return "date";
    case Op::DateShift: return "date +N days";
    case Op::Boot: return "boot";
    case Op::Relaunch: return "relaunch";
    case Op::Wait: return "wait";
    case Op::Frames: return "frames";
    case Op::Press: return "press";
    case Op::Call: return "call";
    case Op::Input: return "input";
    case Op::Axis: return "axis";
    case Op::Dump: return "dump";
    case Op::Repeat: return "repeat";
    case Op::Expect: return "expect";
  }
  return "?";
}

// The names match the words ParseExpect accepts after expect, so a new check has to be added in
// both places.
std::string_view ToString(Check check) {
  switch (check) {
    case Check::Scene: return "scene";
    case Check::BuildIndex: return "build-index";
    case Check::Pref: return "pref";
    case Check::TimeScale: return "timescale";
    case Check::Field: return "field";
    case Check::Active: return "active";
    case Check::Text: return "text";
    case Check::Fill: return "fill";
    case Check::Position: return "position";
    case Check::Interactable: return "interactable";
    case Check::Enabled: return "enabled";
    case Check::Playing: return "playing";
    case Check::TargetOf: return "target";
    case Check::Log: return "log";
    case Check::Sound: return "sound";
    case Check::Ad: return "ad";
    case Check::Network: return "network";
    case Check::Analytics: return "analytics";
  }
  return "?";
}

}  // namespace robo::script
