#pragma once
// What every parser fuzz target asserts about an error message: it starts with
// the file name the target passed, and when it carries a position
// ("FILE:LINE:COLUMN: ...") that position lies inside the input (a line that
// exists, a column within that line or just past its end).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace robo::fuzz {

inline std::vector<std::size_t> LineLengths(std::string_view text) {
  std::vector<std::size_t> lengths;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lengths.push_back(text.size() - start);
      return lengths;
    }
    lengths.push_back(end - start);
    start = end + 1;
  }
}

[[noreturn]] inline void Reject(std::string_view why, std::string_view message) {
  std::fprintf(stderr, "bad error message (%.*s): %.*s\n", static_cast<int>(why.size()), why.data(),
               static_cast<int>(message.size()), message.data());
  std::abort();
}

inline bool ReadNumber(std::string_view s, std::size_t& i, long& out) {
  std::size_t start = i;
  out = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 9) out = out * 10 + (s[i++] - '0');
  return i > start;
}

// `file` is the name the parser was given; `text` the input.
inline void CheckMessage(std::string_view message, std::string_view file, std::string_view text) {
  if (message.substr(0, file.size()) != file) Reject("does not start with the file name", message);
  std::string_view rest = message.substr(file.size());
  if (rest.empty() || rest[0] != ':') Reject("no ':' after the file name", message);
  std::size_t i = 1;
  long line = 0, column = 0;
  if (!ReadNumber(rest, i, line)) return;  // "FILE: path: message"
  if (i >= rest.size() || rest[i] != ':') Reject("line without column", message);
  ++i;
  if (!ReadNumber(rest, i, column)) Reject("line without column", message);
  std::vector<std::size_t> lengths = LineLengths(text);
  if (line < 1 || static_cast<std::size_t>(line) > lengths.size()) Reject("line outside the input", message);
  // Columns count bytes from 1; one past the end names a missing token.
  if (column < 1 || static_cast<std::size_t>(column) > lengths[static_cast<std::size_t>(line) - 1] + 1)
    Reject("column outside the line", message);
}

}  // namespace robo::fuzz
