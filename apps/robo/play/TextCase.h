#pragma once
// Lower case for matching object names and button labels: each byte through
// std::tolower, read as unsigned char (a byte of a UTF-8 sequence is never a
// negative argument).

#include <cctype>
#include <string>
#include <string_view>

namespace robo::play {

inline std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace robo::play
