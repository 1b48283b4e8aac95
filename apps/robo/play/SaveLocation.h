#pragma once
// Where `robo play` keeps the saved game, and how a save is opened.
//
// The default file is "$XDG_DATA_HOME/robo/preferences.txt" when XDG_DATA_HOME is
// set to an absolute path, else "$HOME/.local/share/robo/preferences.txt". The
// folder is made on first run (owner-only permissions). `--prefs FILE` names the
// file instead (its folder must exist); `--fresh` plays on an in-memory store, so
// the saved game is neither read nor written.
//
// Opening reports what the store did at load (platform/storage/FilePreferences.h,
// PreferencesStatus) as lines for the player: nothing for a fresh install or an
// intact file; else the file's path, then what happened to a damaged file, that
// the previous copy was loaded, that another instance holds the file, that a
// newer version wrote it, or that saving is off and why. Whatever the store logs
// later (a failed save) goes to the engine's debug log.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/Preferences.h"

namespace platform {
class FilePreferences;
}

namespace robo::play {

struct SaveChoice {
  std::string prefsFile;  // --prefs
  bool fresh = false;     // --fresh
};

struct OpenedSave {
  std::shared_ptr<platform::IPreferences> prefs;
  std::string path;                  // empty for --fresh (nothing is saved)
  std::vector<std::string> notices;  // for the player, shown at start
  std::shared_ptr<platform::FilePreferences> file;  // the same store; null for --fresh
};

// The default file from the environment values given (null means unset); nullopt
// with `error` set when neither names a usable place.
std::optional<std::string> DefaultSavePath(const char* xdgDataHome, const char* home, std::string* error);

// Opens the store; nullopt with `error` set when the save's folder cannot be made.
std::optional<OpenedSave> OpenSave(const SaveChoice& choice, std::string* error);

}  // namespace robo::play
