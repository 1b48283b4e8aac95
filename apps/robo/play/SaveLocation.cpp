/*
 * Picks where the saved game lives and opens a store on it. OpenSave tries the choices in order:
 * an in-memory store, the file the player named, then DefaultSavePath fed from the environment.
 * Only that last branch makes a folder. The store is built once the path is settled, and its load
 * status is then copied into the notices.
 */
#include "apps/robo/play/SaveLocation.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/World.h"
#include "platform/storage/FilePreferences.h"

namespace robo::play {

namespace fs = std::filesystem;

std::optional<std::string> DefaultSavePath(const char* xdgDataHome, const char* home, std::string* error) {
  // An empty or relative value counts as unset, so a relative XDG_DATA_HOME falls through to HOME
  // and the save never depends on the working directory.
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
    return (fs::path(xdgDataHome) / "robo" / "preferences.txt").string();
  if (home && *home && fs::path(home).is_absolute())
    return (fs::path(home) / ".local" / "share" / "robo" / "preferences.txt").string();
  if (error) *error = "neither XDG_DATA_HOME nor HOME names an absolute folder; choose a save file with --prefs FILE";
  return std::nullopt;
}

std::optional<OpenedSave> OpenSave(const SaveChoice& choice, std::string* error) {
  OpenedSave out;
  if (choice.fresh) {
    out.prefs = std::make_shared<platform::MemoryPreferences>();
    return out;
  }
  std::string path;
  if (!choice.prefsFile.empty()) {
    path = choice.prefsFile;
  } else {
    auto def = DefaultSavePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
    if (!def) return std::nullopt;
    path = *def;
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) {
        if (error) *error = fmt::format("cannot make the save folder {}: {}", folder.string(), ec.message());
        return std::nullopt;
      }
      // Reached only when the folder was just made: a folder that already exists keeps its
      // permissions.
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
  }
  // What the store says while loading reaches the player through its status
  // below; later lines (a failed save) go to the game's debug log.
  auto report = [](platform::LogLevel level, std::string_view text) {
    // The store can report while no world is current; such a line is dropped here.
    if (!platform::World::CurrentOrNull()) return;
    if (level == platform::LogLevel::Error)
      platform::Debug::LogError(text);
    else if (level == platform::LogLevel::Warning)
      platform::Debug::LogWarning(text);
    else
      platform::Debug::Log(text);
  };
  auto prefs = std::make_shared<platform::FilePreferences>(path, report);
  std::vector<std::string> notices = prefs->status().Notices();
  if (!notices.empty()) {
    out.notices.push_back("Saved game: " + path);
    for (auto& n : notices) out.notices.push_back(std::move(n));
  }
  out.file = prefs;
  out.path = path;
  // Moved last, because `out.file` needs its own copy of the pointer first.
  out.prefs = std::move(prefs);
  return out;
}

}  // namespace robo::play
