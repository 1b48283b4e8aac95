#pragma once
// The player's progress, stored in the world's preferences store.
//
// Every read goes to the store (nothing is cached between calls, so a value
// written anywhere is seen by the next read everywhere); every write goes to the
// store and is saved at once, one save per write. An absent key reads as its
// default; reading never writes the default back.
//
// Keys: "Coins" (default 500), "LevelsUnlocked" (1), "SelectedLevelID",
// "SelectedModeID", "SelectedCarID", "SelectedBatID", "SelectedRobotID" (0), and
// the unlock markers "Robot <id>", "Car <id>", "Bat <id>" (present = unlocked,
// whatever the value). Character 0 of each kind is never locked.
//
// Writes that must land together (a purchase: the coins and the unlock marker)
// go inside one batch, which saves them with one save when it ends:
//
//   {
//     auto purchase = PlayerData::Batch();
//     PlayerData::Coins(PlayerData::Coins() - price);
//     PlayerData::UnlockCar(id);
//   }
//
// Main thread only. The statics are reset with every new world.

#include <cstdint>

#include "platform/storage/Preferences.h"

class PlayerData {
 public:
  PlayerData() = delete;

  // Catalogue sizes, fixed before first use.
  static std::int32_t totalLevels;
  static std::int32_t totalCars;
  static std::int32_t totalBats;
  static std::int32_t totalRobots;

  static std::int32_t Coins();
  static void Coins(std::int32_t value);

  // Read-only here: the level controller writes "LevelsUnlocked" itself.
  static std::int32_t TotalLevelUnlocked();

  // Setters store the value in their mirror, then write the mirror's value.
  static std::int32_t SelectedLevelID();
  static void SelectedLevelID(std::int32_t value);
  static std::int32_t SelectedModeID();
  static void SelectedModeID(std::int32_t value);
  static std::int32_t SelectedCarID();
  static void SelectedCarID(std::int32_t value);
  static std::int32_t SelectedBatID();
  static void SelectedBatID(std::int32_t value);
  static std::int32_t SelectedRobotID();
  static void SelectedRobotID(std::int32_t value);

  static bool IsRobotLocked(std::int32_t robotID);
  static bool IsCarLocked(std::int32_t carID);
  static bool IsBatLocked(std::int32_t batID);
  static void UnlockRobot(std::int32_t robotID);
  static void UnlockCar(std::int32_t carID);
  static void UnlockBat(std::int32_t batID);

  // A batch on the current world's preferences store (see above); it must end
  // before that world does.
  [[nodiscard]] static platform::PreferencesBatch Batch();

 private:
  friend struct PlayerDataStatics;

  // Last written selections. Never read by the getters.
  static std::int32_t selectedLevelID;
  static std::int32_t selectedModeID;
  static std::int32_t selectedCarID;
  static std::int32_t selectedBatID;
  static std::int32_t selectedRobotID;
};
