// The wave-site reader on arbitrary text: no crash, no hang, every error naming
// the file, with a position inside the input when it gives one.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "game/WaveSiteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  robo::game::WaveSiteLoad load = robo::game::ParseWaveSite(text, "site.json");
  if (!load.data && load.errors.empty()) robo::fuzz::Reject("no description and no error", "");
  for (const auto& e : load.errors) robo::fuzz::CheckMessage(e, "site.json", text);
  return 0;
}
