/*
 * Checks the static player-data accessors against the preference store of the current world,
 * comparing each result with the raw keys and the save count. Tables of function pointers run the
 * same checks over the integer settings and over the three kinds of unlockable item. Reads must
 * leave the store untouched, while each write outside a batch is saved at once. An item counts as
 * unlocked when its marker key exists, and id 0 is unlocked without one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "progress/PlayerData.h"
#include "support/WorldFixture.h"

namespace {

class PlayerDataTest : public robo::test::WorldFixture {};

TEST_F(PlayerDataTest, FreshInstallReadsDefaultsWithoutWritingThem) {
  EXPECT_EQ(PlayerData::Coins(), 500);
  EXPECT_EQ(PlayerData::TotalLevelUnlocked(), 1);
  EXPECT_EQ(PlayerData::SelectedLevelID(), 0);
  EXPECT_EQ(PlayerData::SelectedModeID(), 0);
  EXPECT_EQ(PlayerData::SelectedCarID(), 0);
  EXPECT_EQ(PlayerData::SelectedBatID(), 0);
  EXPECT_EQ(PlayerData::SelectedRobotID(), 0);
  for (int id = 0; id < 3; ++id) {
    EXPECT_EQ(PlayerData::IsRobotLocked(id), id != 0) << id;
    EXPECT_EQ(PlayerData::IsCarLocked(id), id != 0) << id;
    EXPECT_EQ(PlayerData::IsBatLocked(id), id != 0) << id;
  }
  // Reading a missing key must return the default without storing it.
  EXPECT_TRUE(prefs().values().empty());
  EXPECT_EQ(prefs().saves(), 0);
}

struct IntAccessor {
  const char* key;
  std::int32_t defaultValue;
  std::int32_t (*get)();
  void (*set)(std::int32_t);
};

// Getter and setter share one name; the type of the struct member picks the right overload.
const IntAccessor kAccessors[] = {
    {"Coins", 500, &PlayerData::Coins, &PlayerData::Coins},
    {"SelectedLevelID", 0, &PlayerData::SelectedLevelID, &PlayerData::SelectedLevelID},
    {"SelectedModeID", 0, &PlayerData::SelectedModeID, &PlayerData::SelectedModeID},
    {"SelectedCarID", 0, &PlayerData::SelectedCarID, &PlayerData::SelectedCarID},
    {"SelectedBatID", 0, &PlayerData::SelectedBatID, &PlayerData::SelectedBatID},
    {"SelectedRobotID", 0, &PlayerData::SelectedRobotID, &PlayerData::SelectedRobotID},
};

TEST_F(PlayerDataTest, EachWriteGoesToItsKeyAndIsSavedAtOnce) {
  int expectedSaves = 0;
  for (const IntAccessor& a : kAccessors) {
    SCOPED_TRACE(a.key);
    // 0 comes last and equals the default of every key but Coins, so it also shows that writing a
    // default still stores the key and saves.
    for (std::int32_t value : {7, -250, 0}) {
      a.set(value);
      ++expectedSaves;
      EXPECT_EQ(prefs().values().at(a.key), value);
      EXPECT_EQ(prefs().saves(), expectedSaves);
      EXPECT_EQ(prefs().unsavedWrites(), 0);
      EXPECT_EQ(a.get(), value);
    }
  }
  // Nothing but the six keys was written.
  EXPECT_EQ(prefs().values().size(), std::size(kAccessors));
}

TEST_F(PlayerDataTest, ReadsGoToTheStoreEveryTime) {
  // A value changed behind the class's back (another screen, the level controller)
  // is what the next read returns, even right after a write of a different value.
  for (const IntAccessor& a : kAccessors) {
    SCOPED_TRACE(a.key);
    a.set(3);
    // Writes straight to the store, past the accessor, so a value cached by the setter would show
    // up as 3.
    prefs().SetInt(a.key, 42);
    EXPECT_EQ(a.get(), 42);
  }
}

TEST_F(PlayerDataTest, NegativeCoinBalanceIsStoredUnchanged) {
  PlayerData::Coins(-1200);
  EXPECT_EQ(prefs().values().at("Coins"), -1200);
  EXPECT_EQ(PlayerData::Coins(), -1200);
}

TEST_F(PlayerDataTest, LevelsUnlockedIsReadFromTheStore) {
  prefs().SetInt("LevelsUnlocked", 4);
  EXPECT_EQ(PlayerData::TotalLevelUnlocked(), 4);
}

struct UnlockKind {
  const char* prefix;
  bool (*isLocked)(std::int32_t);
  void (*unlock)(std::int32_t);
};

const UnlockKind kKinds[] = {
    {"Robot ", &PlayerData::IsRobotLocked, &PlayerData::UnlockRobot},
    {"Car ", &PlayerData::IsCarLocked, &PlayerData::UnlockCar},
    {"Bat ", &PlayerData::IsBatLocked, &PlayerData::UnlockBat},
};

TEST_F(PlayerDataTest, UnlockWritesOneMarkerAndSaves) {
  int saves = 0;
  for (const UnlockKind& k : kKinds) {
    SCOPED_TRACE(k.prefix);
    // Unlocking 12 must not unlock 1, which a match on the start of the key would do; the check
    // after the loop relies on this.
    for (std::int32_t id : {2, 12}) {
      std::string key = std::string(k.prefix) + std::to_string(id);
      EXPECT_TRUE(k.isLocked(id));
      k.unlock(id);
      EXPECT_EQ(prefs().saves(), ++saves);
      EXPECT_EQ(prefs().values().at(key), 1);
      EXPECT_FALSE(k.isLocked(id));
    }
    EXPECT_TRUE(k.isLocked(1));  // other ids stay locked
  }
  // Three kinds with two ids each, and no other key.
  EXPECT_EQ(prefs().values().size(), 6u);
}

TEST_F(PlayerDataTest, OnlyTheExactMarkerKeyCountsAndItsValueDoesNot) {
  for (const UnlockKind& k : kKinds) {
    SCOPED_TRACE(k.prefix);
    std::string prefix = k.prefix;
    // Drops the trailing space, so "Robot " becomes "Robot".
    std::string bare = prefix.substr(0, prefix.size() - 1);
    std::string lower = bare;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    prefs().SetInt(bare + "1", 1);          // no space
    prefs().SetInt(lower + " 1", 1);        // wrong case
    prefs().SetInt(prefix + "01", 1);       // leading zero
    EXPECT_TRUE(k.isLocked(1));
    // The presence of the key decides, so a stored 0 unlocks just as 1 does.
    prefs().SetInt(prefix + "2", 0);        // present with value 0
    EXPECT_FALSE(k.isLocked(2));
  }
}

TEST_F(PlayerDataTest, CharacterZeroIsNeverLocked) {
  for (const UnlockKind& k : kKinds) {
    SCOPED_TRACE(k.prefix);
    EXPECT_FALSE(k.isLocked(0));
    k.unlock(0);
    // Unlocking id 0 still writes its marker, although the item was open already.
    EXPECT_TRUE(prefs().HasKey(std::string(k.prefix) + "0"));
    EXPECT_FALSE(k.isLocked(0));
  }
}

TEST_F(PlayerDataTest, UsesTheCurrentWorldsStoreAndResetsWithTheWorld) {
  PlayerData::Coins(10);
  // These totals are static and outlive a world, so Reset() has to restore them or a change would
  // leak into later tests.
  PlayerData::totalLevels = 4;
  PlayerData::totalCars = 1;
  Reset();
  EXPECT_EQ(PlayerData::Coins(), 500);  // the new world's fresh store
  EXPECT_EQ(PlayerData::totalLevels, 10);
  EXPECT_EQ(PlayerData::totalCars, 3);
  EXPECT_EQ(PlayerData::totalBats, 3);
  EXPECT_EQ(PlayerData::totalRobots, 3);
}

}  // namespace
