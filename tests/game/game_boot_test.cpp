// The assembled game: every scene passes its scene-data checks, and a player gets
// from the start-up scene through the menu into a level by tapping buttons.

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "analytics/GameAnalytics.h"
#include "frontend/AsyncLoading.h"
#include "frontend/AudioManager.h"
#include "levelplay/GamePlayManager.h"
#include "platform/presentation/Audio.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "progress/PlayerData.h"

using namespace platform;

namespace {

using robo::test::GameFixture;
using robo::test::ShippedContent;

// The problems are joined into the failure message, so one run shows all of them.
TEST(GameAssembly, EverySceneOfTheShippedContentPassesItsChecks) {
  std::vector<std::string> problems = robo::game::CheckGame(ShippedContent());
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

class GameBootTest : public GameFixture {};

TEST_F(GameBootTest, BuildListHoldsTheThreeScenesInOrder) {
  const BuildList& list = world().buildList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.IndexOf("Startup"), 0);
  EXPECT_EQ(list.IndexOf("MainMenu"), 1);
  EXPECT_EQ(list.IndexOf("GamePlay"), 2);
}

// One continuous walk in which each tap depends on the one before. A failed Tap returns only from
// the helper, so the ASSERT checks on the scene are what stop the walk when it goes astray.
TEST_F(GameBootTest, FromConsentThroughTheMenuIntoALevelAndHome) {
  robo::game::Boot(world());
  Play(0.1f);
  EXPECT_EQ(scene(), "Startup");
  ASSERT_TRUE(AudioManager::instance);
  Tap("OnClickNo");
  // The dialog leaves three seconds after the answer; the rest is margin for the scene change.
  Play(3.2f);
  ASSERT_EQ(scene(), "MainMenu");
  EXPECT_EQ(prefs().GetInt("TermsShown", 0), 1);

  Tap("StartGame");
  Tap("RightBtnClicked");   // car 1: locked, 1200 coins with 500 in hand
  // Must be refused, as 1200 is more than 500: the coins stay and car 1 remains locked.
  Tap("BuyBthClicked");
  EXPECT_EQ(PlayerData::Coins(), 500);
  EXPECT_TRUE(PlayerData::IsCarLocked(1));
  Tap("LeftBtnClicked");    // back to car 0
  Tap("SelectBtnClicked");  // -> bats
  Tap("SelectBtnClicked");  // -> robots
  Tap("SelectBtnClicked");  // -> mode selection
  EXPECT_TRUE(Tappable("NextButtonClicked").empty());
  Tap("SelectMode", 0);
  Tap("NextButtonClicked");
  // Arguments count from 0, so level 2 is argument 1. Tappable takes a pointer, hence a named
  // constant.
  const HandlerArg level2 = 1;
  EXPECT_TRUE(Tappable("LevelBtnClicked", &level2).empty()) << "level 2 is locked on a fresh install";
  Tap("LevelBtnClicked", 0);
  Tap("NextBtnClickd");
  Play(2.5f);
  ASSERT_EQ(scene(), "GamePlay");

  // Belongs to the level scene, so it must not be used after the way home has begun.
  auto* manager = world().FindObjectOfType<GamePlayManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->objectiveText->text, ShippedContent().levels[0].objective);
  Tap("ButtonObjectiveOK");
  Play(0.1f);
  EXPECT_EQ(manager->killPointText->text, "0 / 1500");
  EXPECT_EQ(manager->GetActiveCharacter(), "ROBOT");
  EXPECT_EQ(RecordingAnalytics::Of(world())->Count(GameAnalytics::kLevelStart), 1u);

  Tap("ButtonTransformationClicked", std::string("TO_CAR"));
  // Leaves a second for the change of form before the active character is read.
  Play(1.0f);
  EXPECT_EQ(manager->GetActiveCharacter(), "CAR");

  Tap("ButtonPauseClicked");
  Tap("HomeBtnClicked");
  Play(2.5f);
  EXPECT_EQ(scene(), "MainMenu");
  // The loader must still be there after the round trip through the level.
  EXPECT_TRUE(AsyncLoading::_instance);
}

}  // namespace
