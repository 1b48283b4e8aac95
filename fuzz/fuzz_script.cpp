// The script parser on arbitrary text: no crash, no hang, every error with a
// position inside the input, and content references resolved or reported.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "game/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const nlohmann::json content = nlohmann::json::parse(
      R"({"levels": [{"killTarget": 500, "coinReward": 50, "objective": "Clear the yard"}],
          "robots": [{"characterName": "Atlas", "Price": 0}], "playerHealth": 100.0, "flag": true})");
  robo::script::Script script = robo::script::ParseScript(text, "fuzz.robo");
  for (const auto& e : script.errors) robo::fuzz::CheckMessage(e, "fuzz.robo", text);
  if (script.ok()) {
    for (const auto& e : robo::script::ResolveContent(script, &content)) robo::fuzz::CheckMessage(e, "fuzz.robo", text);
  }
  return 0;
}
