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
  Reader(std::string_view file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

  void Error(const Node& n, const std::string& message) {
    errors_.push_back(fmt::format("{}: {}: {}", file_, n.path.empty() ? "(top level)" : n.path, message));
  }
  std::size_t errorCount() const { return errors_.size(); }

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
        Error(n.Field(it.key()), "is not a known field here (known: " + known + ")");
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
    return static_cast<float>(v);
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
};

// Parses `text`; on malformed JSON appends "<file>:<line>:<column>: not valid JSON
// (...)" (or, without a position, "<file>: not valid JSON (...)") and returns nothing.
std::optional<json> ParseText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors);

// The contents of a regular file of at most kMaxFileBytes; otherwise appends
// "<name>: no such file", "<name>: is not a regular file", "<name>: is larger than
// 4 MiB" or "<name>: cannot be read (...)" and returns nothing. <name> is path.string().
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::vector<std::string>& errors);

}  // namespace robo::game::jsonread
