/*
 * Turns JSON text into a parsed document or into messages that say where it went wrong. ReadFile
 * supplies a file's bytes and ParseText parses them, each appending to the caller's error list and
 * returning nothing on failure. ReportRepeatedKeys is a separate pass over the same text, because
 * a parsed document no longer holds the earlier copies of a key. It follows parser events with a
 * stack of open containers and reports through the caller's Reader.
 */
#include "game/JsonReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace robo::game::jsonread {

namespace {

// 1-based line and column of a byte offset.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}


// Walks the document as the reader sees it and reports every key that repeats
// a key of the same object, with the object's path.
class RepeatedKeyFinder final : public nlohmann::json_sax<json> {
 public:
  explicit RepeatedKeyFinder(Reader& r) : r_(r) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    frames_.push_back(Frame{true, {}, {}, 0});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    // The path covers the containers around this object, then adds the key: the second "b" in
    // {"a":[{"b":1,"b":2}]} is reported as a[0].b.
    if (!f.keys.insert(k).second)
      r_.ErrorAt(Reader::KeyPath(PathOf(frames_.size() - 1), k),
                 "appears twice in the same object (only the last would be kept); remove one");
    // Kept until the next key, so that paths of anything nested in this member's value can name
    // it.
    f.key = k;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    // The frame must be popped first: the closed object counts as one value of the container
    // around it.
    return Value();
  }
  bool start_array(std::size_t) override {
    frames_.push_back(Frame{false, {}, {}, 0});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return Value();
  }
  // Stops the walk without a message; ParseText is what words syntax errors.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
    std::size_t index;
  };
  bool Value() {
    // Only arrays count their values, so index is always that of the element being read or about
    // to be read.
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  // The path of the value held by frame `depth`.
  std::string PathOf(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
      const Frame& parent = frames_[i];
      path = parent.object ? Reader::KeyPath(path, parent.key) : path + "[" + std::to_string(parent.index) + "]";
    }
    return path;
  }

  Reader& r_;
  // Open containers, outermost first; empty at the top level.
  std::vector<Frame> frames_;
};

}  // namespace

void ReportRepeatedKeys(std::string_view text, Reader& r) {
  RepeatedKeyFinder finder(r);
  // The result is ignored: repeats found before malformed text stay reported.
  json::sax_parse(text.begin(), text.end(), &finder);
}

std::optional<json> ParseText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The library counts the offending byte from 1.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    auto [line, column] = LineAndColumn(text, at);
    // The library's text after its own position: what it expected and what it read.
    const std::string what = e.what();
    // Cuts after the first ": " that follows "column"; if either is absent, the whole text is
    // kept.
    const auto column_at = what.find("column");
    const auto colon = column_at == std::string::npos ? std::string::npos : what.find(": ", column_at);
    std::string detail;
    // Control characters become '?' so the message stays on one line. The cast keeps bytes from
    // 0x80 up from comparing as negative where char is signed.
    for (char ch : colon == std::string::npos ? what : what.substr(colon + 2))
      detail += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
    errors.push_back(fmt::format("{}:{}:{}: not valid JSON ({})", fileName, line, column, detail));
  } catch (const json::exception& e) {
    // A number beyond the range of a double, for example; the library gives no position.
    const std::string what = e.what();
    // Drops the library's bracketed exception id from the front.
    const auto bracket = what.find("] ");
    errors.push_back(fmt::format("{}: not valid JSON ({})", fileName,
                                 bracket == std::string::npos ? what : what.substr(bracket + 2)));
  }
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::vector<std::string>& errors) {
  const std::string name = path.string();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    errors.push_back(name + ": no such file");
    return std::nullopt;
  }
  // Tested before opening, since opening a pipe, for instance, could block.
  if (!std::filesystem::is_regular_file(status)) {
    errors.push_back(name + ": is not a regular file");
    return std::nullopt;
  }
  // Checked before any content is loaded; a file of exactly kMaxFileBytes passes.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    errors.push_back(name + ": is larger than 4 MiB");
    return std::nullopt;
  }
  // Binary mode prevents newline translation, so byte offsets match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace robo::game::jsonread
