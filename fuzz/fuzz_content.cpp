// The content loader on arbitrary game.json text: no crash, no hang, every error
// naming the file, with a position inside the input when it gives one. Files the
// text names are looked up in an empty folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "game/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const std::filesystem::path empty = [] {
    auto dir = std::filesystem::temp_directory_path() / "robo-fuzz-content-empty";
    std::filesystem::create_directories(dir);
    return dir;
  }();
  std::vector<std::string> errors;
  auto content = robo::game::ParseGameContent(text, "game.json", empty, errors);
  if (!content && errors.empty()) robo::fuzz::Reject("no content and no error", "");
  for (const auto& e : errors)
    if (e.rfind("game.json", 0) == 0) robo::fuzz::CheckMessage(e, "game.json", text);
  return 0;
}
