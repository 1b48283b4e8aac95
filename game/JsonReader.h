#pragma once
// Reading the game's JSON files with messages that name the place of every problem:
//   "<file>: <path>: <message>"   a field's place, e.g. levels[3].killTarget
//   "<file>:<line>:<column>: not valid JSON (...)"   text that is not JSON
// A reader reads only what it has tested, so a document of any shape yields
// messages, never an exception; nesting depth is bounded by the parser's callers.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace robo::game::jsonread {

using nlohmann::json;
using platform::Vector3;

inline constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// Problems listed per document; the rest are counted in one line.
inline constexpr std::size_t kMaxListedProblems = 50;

// A name from the document, cut for a message.
inline std::string Cut(const std::string& name) { return name.size() > 40 ? name.substr(0, 37) + "..." : name; }
inline std::string Quoted(const std::string& name) { return "\"" + Cut(name) + "\""; }

// A short picture of a value for a message. Containers are described rather than
// printed, so a deeply nested value is never walked.
inline std::string Shown(const json& j) {
  std::string s;
  if (j.is_object()) {
    s = j.empty() ? "{}" : "an object";
  } else if (j.is_array()) {
    const bool flat = j.size() <= 8 && std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_primitive(); });
    s = flat ? j.dump() : "a list of " + std::to_string(j.size()) + " entries";
  } else {
    s = j.dump();
  }
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

inline std::string Number(double v) { return fmt::format("{:g}", v); }

// A place in the document: the value and its path.
struct Node {
  const json* value;
  std::string path;

  Node Field(std::string_view key) const {
    std::string p = path.empty() ? std::string(key) : path + "." + std::string(key);
    auto it = value->find(key);
    return Node{it == value->end() ? nullptr : &*it, std::move(p)};
  }
  Node Element(std::size_t i) const { return Node{&(*value)[i], path + "[" + std::to_string(i) + "]"}; }
  bool present() const { return value != nullptr; }
};

class Reader {
 public:
  Reader(std::string_view file, std::vector<std::string>& errors, std::vector<std::string>& warnings)
      : file_(file), errors_(errors), warnings_(&warnings) {}
  // Without a warning list: warnings are kept by the reader and not shown.
  Reader(std::string_view file, std::vector<std::string>& errors)
      : file_(file), errors_(errors), warnings_(&ownWarnings_) {}

  void Error(const Node& n, const std::string& message) { ErrorAt(n.path, message); }
  // The path of a key that came from the document: long keys are cut, so a
  // message never grows with the size of the file.
  static std::string KeyPath(const std::string& path, const std::string& key) {
    const std::string shown = key.size() > 40 ? key.substr(0, 37) + "..." : key;
    return path.empty() ? shown : path + "." + shown;
  }
  void ErrorAt(const std::string& path, const std::string& message) {
    if (++errorCount_ <= kMaxListedProblems)
      errors_.push_back(fmt::format("{}: {}: {}", file_, path.empty() ? "(top level)" : path, message));
  }
  void Warn(const std::string& path, const std::string& message) {
    if (++warningCount_ <= kMaxListedProblems)
      warnings_->push_back(fmt::format("{}: {}: {}", file_, path.empty() ? "(top level)" : path, message));
  }
  std::size_t errorCount() const { return errorCount_; }

  // Closes the lists: what went beyond the listed problems (counted per reader,
  // whatever the lists held before) is counted in one line.
  void Finish() {
    if (errorCount_ > kMaxListedProblems)
      errors_.push_back(
          fmt::format("{}: ... and {} more problems not listed", file_, errorCount_ - kMaxListedProblems));
    if (warningCount_ > kMaxListedProblems)
      warnings_->push_back(
          fmt::format("{}: ... and {} more warnings not listed", file_, warningCount_ - kMaxListedProblems));
  }

  // An object whose keys all come from `allowed`.
  bool Object(const Node& n, std::initializer_list<std::string_view> allowed) {
    if (!n.value->is_object()) {
      Error(n, "must be an object (got " + Shown(*n.value) + ")");
      return false;
    }
    for (auto it = n.value->begin(); it != n.value->end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
        std::string known;
        for (std::string_view a : allowed) known += (known.empty() ? "" : ", ") + std::string(a);
        ErrorAt(KeyPath(n.path, it.key()), "is not a known field here (known: " + known + ")");
      }
    }
    return true;
  }

  // An array of `min` to `max` elements; false (reported) otherwise or when absent and required.
  bool Array(const Node& n, std::size_t min, std::size_t max) {
    if (!n.present()) {
      Error(n, "is missing");
      return false;
    }
    if (!n.value->is_array()) {
      Error(n, "must be a list (got " + Shown(*n.value) + ")");
      return false;
    }
    const std::size_t size = n.value->size();
    if (size < min || size > max) {
      Error(n, min == max ? fmt::format("must list exactly {} entries (got {})", min, size)
                          : fmt::format("must list {} to {} entries (got {})", min, max, size));
      return false;
    }
    return true;
  }

  std::optional<long long> Int(const Node& n, long long min, long long max, std::optional<long long> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    long long v = 0;
    bool ok = false;
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        ok = u <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
        v = ok ? static_cast<long long>(u) : 0;
      } else {
        v = j.get<long long>();
        ok = true;
      }
    }
    if (!ok || v < min || v > max) {
      Error(n, fmt::format("must be a whole number from {} to {} (got {})", min, max, Shown(j)));
      return std::nullopt;
    }
    return v;
  }

  std::optional<float> Float(const Node& n, double min, double max, std::optional<float> fallback,
                             bool minExclusive = false) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    const double v = j.is_number() ? j.get<double>() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(v) || v < min || v > max || (minExclusive && v == min)) {
      Error(n, fmt::format("must be a number {} {} and at most {} (got {})", minExclusive ? "above" : "of at least",
                           Number(min), Number(max), Shown(j)));
      return std::nullopt;
    }
    // The game keeps 32-bit floats: a value that passes as a double but rounds to
    // the bound (1e-308 becomes 0) would silently run as something else.
    const float f = static_cast<float>(v);
    if (minExclusive && !(static_cast<double>(f) > min)) {
      Error(n, fmt::format("is too close to {} to be kept as a 32-bit float (got {}); use a value of at least {:g}",
                           Number(min), Shown(j), std::max(min * (1 + 1e-6), 1e-6)));
      return std::nullopt;
    }
    return f;
  }

  std::optional<bool> Bool(const Node& n, bool fallback) {
    if (!n.present()) return fallback;
    if (!n.value->is_boolean()) {
      Error(n, "must be true or false (got " + Shown(*n.value) + ")");
      return std::nullopt;
    }
    return n.value->get<bool>();
  }

  std::optional<std::string> Text(const Node& n, std::optional<std::string> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    if (!n.value->is_string() || n.value->get_ref<const std::string&>().empty()) {
      Error(n, "must be a non-empty text (got " + Shown(*n.value) + ")");
      return std::nullopt;
    }
    return n.value->get<std::string>();
  }

  // Three numbers, each in [min, max].
  std::optional<Vector3> Vec3(const Node& n, double min, double max, std::optional<Vector3> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    bool ok = j.is_array() && j.size() == 3;
    float xyz[3] = {0, 0, 0};
    for (std::size_t i = 0; ok && i < 3; ++i) {
      const double v = j[i].is_number() ? j[i].get<double>() : std::numeric_limits<double>::quiet_NaN();
      ok = std::isfinite(v) && v >= min && v <= max;
      xyz[i] = static_cast<float>(v);
    }
    if (!ok) {
      Error(n, fmt::format("must be a list of three numbers [x, y, z], each from {} to {} (got {})", Number(min),
                           Number(max), Shown(j)));
      return std::nullopt;
    }
    return Vector3{xyz[0], xyz[1], xyz[2]};
  }

  template <class E>
  std::optional<E> Enum(const Node& n, std::initializer_list<std::pair<std::string_view, E>> names,
                        std::optional<E> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    if (n.value->is_string()) {
      const std::string& s = n.value->get_ref<const std::string&>();
      for (const auto& [name, value] : names)
        if (name == s) return value;
    }
    std::string known;
    for (const auto& [name, value] : names) known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    Error(n, "must be one of " + known + " (got " + Shown(*n.value) + ")");
    return std::nullopt;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
  std::vector<std::string> ownWarnings_;
  std::vector<std::string>* warnings_;
  std::size_t errorCount_ = 0;
  std::size_t warningCount_ = 0;
};

// Reports through `r` every key of `text` that repeats a key of the same object
// (the JSON reader keeps only the last), with the object's path.
void ReportRepeatedKeys(std::string_view text, Reader& r);

// Parses `text`; on malformed JSON appends "<file>:<line>:<column>: not valid JSON
// (...)" (or, without a position, "<file>: not valid JSON (...)") and returns nothing.
std::optional<json> ParseText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors);

// The contents of a regular file of at most kMaxFileBytes; otherwise appends
// "<name>: no such file", "<name>: is not a regular file", "<name>: is larger than
// 4 MiB" or "<name>: cannot be read (...)" and returns nothing. <name> is path.string().
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::vector<std::string>& errors);

}  // namespace robo::game::jsonread
