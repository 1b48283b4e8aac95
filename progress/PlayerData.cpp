/*
 * Reads and writes the player's progress as integers in the current world's preferences. Getters
 * go straight to the store with a default, while selection setters also keep the last written
 * value in a static. Locks rest on the mere presence of a marker key, built the same way for
 * checking and unlocking. Each write asks for its own save, which a batch can gather into one.
 */
#include "progress/PlayerData.h"

#include <string>
#include <string_view>

#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

std::int32_t PlayerData::selectedLevelID = 0;
std::int32_t PlayerData::selectedModeID = 0;
std::int32_t PlayerData::selectedCarID = 0;
std::int32_t PlayerData::selectedBatID = 0;
std::int32_t PlayerData::selectedRobotID = 0;
std::int32_t PlayerData::totalLevels = 10;
std::int32_t PlayerData::totalCars = 3;
std::int32_t PlayerData::totalBats = 3;
std::int32_t PlayerData::totalRobots = 3;

// A named struct because it is the class's friend and so can reach the private selections. Its
// values repeat the initialisers above and must change with them.
struct PlayerDataStatics {
  static void Reset() {
    PlayerData::selectedLevelID = 0;
    PlayerData::selectedModeID = 0;
    PlayerData::selectedCarID = 0;
    PlayerData::selectedBatID = 0;
    PlayerData::selectedRobotID = 0;
    PlayerData::totalLevels = 10;
    PlayerData::totalCars = 3;
    PlayerData::totalBats = 3;
    PlayerData::totalRobots = 3;
  }
};

namespace {

platform::StaticReset reset{&PlayerDataStatics::Reset};

// Looks the world up on each call, so no reference to an earlier world's store is kept.
platform::IPreferences& Store() { return platform::World::Current().prefs(); }

std::int32_t Read(std::string_view key, std::int32_t defaultValue) { return Store().GetInt(key, defaultValue); }

void Write(std::string_view key, std::int32_t value) {
  platform::IPreferences& store = Store();
  store.SetInt(key, value);
  store.Save();
}

// The prefix brings its own trailing space: "Car " and 2 make "Car 2".
std::string MarkerKey(std::string_view prefix, std::int32_t id) { return std::string(prefix) + std::to_string(id); }

// Id 0 returns before the store is asked; any other id without a marker, negative ones included,
// counts as locked.
bool IsLocked(std::string_view prefix, std::int32_t id) { return id != 0 && !Store().HasKey(MarkerKey(prefix, id)); }

void Unlock(std::string_view prefix, std::int32_t id) { Write(MarkerKey(prefix, id), 1); }

// The mirror is only a copy; the getters read the store, so setting a mirror alone would change no
// selection.
void WriteSelection(std::int32_t& mirror, std::string_view key, std::int32_t value) {
  mirror = value;
  Write(key, mirror);
}

}  // namespace

std::int32_t PlayerData::Coins() { return Read("Coins", 500); }
void PlayerData::Coins(std::int32_t value) { Write("Coins", value); }

std::int32_t PlayerData::TotalLevelUnlocked() { return Read("LevelsUnlocked", 1); }

std::int32_t PlayerData::SelectedLevelID() { return Read("SelectedLevelID", 0); }
void PlayerData::SelectedLevelID(std::int32_t value) { WriteSelection(selectedLevelID, "SelectedLevelID", value); }
std::int32_t PlayerData::SelectedModeID() { return Read("SelectedModeID", 0); }
void PlayerData::SelectedModeID(std::int32_t value) { WriteSelection(selectedModeID, "SelectedModeID", value); }
std::int32_t PlayerData::SelectedCarID() { return Read("SelectedCarID", 0); }
void PlayerData::SelectedCarID(std::int32_t value) { WriteSelection(selectedCarID, "SelectedCarID", value); }
std::int32_t PlayerData::SelectedBatID() { return Read("SelectedBatID", 0); }
void PlayerData::SelectedBatID(std::int32_t value) { WriteSelection(selectedBatID, "SelectedBatID", value); }
std::int32_t PlayerData::SelectedRobotID() { return Read("SelectedRobotID", 0); }
void PlayerData::SelectedRobotID(std::int32_t value) { WriteSelection(selectedRobotID, "SelectedRobotID", value); }

// Each prefix must match the one in its Unlock method below, or an unlocked item would still read
// as locked.
bool PlayerData::IsRobotLocked(std::int32_t robotID) { return IsLocked("Robot ", robotID); }
bool PlayerData::IsCarLocked(std::int32_t carID) { return IsLocked("Car ", carID); }
bool PlayerData::IsBatLocked(std::int32_t batID) { return IsLocked("Bat ", batID); }
void PlayerData::UnlockRobot(std::int32_t robotID) { Unlock("Robot ", robotID); }
void PlayerData::UnlockCar(std::int32_t carID) { Unlock("Car ", carID); }
void PlayerData::UnlockBat(std::int32_t batID) { Unlock("Bat ", batID); }

platform::PreferencesBatch PlayerData::Batch() { return platform::PreferencesBatch(Store()); }
