#pragma once
// The menu scene "MainMenu" (build index 1). Under the root "Menu" one panel is
// active at a time, wired as the screen flow goes:
//   MainMenu --Start--> CarSelection --Select--> BatSelection --Select--> RobotSelection
//   --Select--> ModeSelection --Next (mode 0)--> LevelSelection --Next--> "GamePlay"
// and Back the same way back to MainMenu. Over the main menu open
// "DailyRewardPanel" (the daily-rewards panel with the daily grant), "PrivacyPanel"
// and "ExitPanel". The character models stand under "Showroom", the robot of the
// main menu under "Showroom/MenuRobot"; they turn slowly (Rotator).
//
// Ads the menu carries besides the panels' own calls: the rewarded-video button
// (RewardedAdsCoinGet) on the main menu, an interstitial when mode selection opens,
// the big banner while level selection is open, and the hide-all switch on the
// daily-rewards and exit panels. The cross-promotion pop-up "CrossPromotion" is in
// the scene, hidden (`showAdPopUp` false on every panel).
//
// "Analytics" carries GameAnalytics: each character panel's buy button reports
// CharacterBought when a purchase goes through (PurchaseWatch), and a completed
// rewarded video reports RewardedVideoWatched.

#include "game/GameContent.h"
#include "game/SceneParts.h"
#include "platform/core/World.h"

namespace robo::game {

void BuildMainMenuScene(platform::World& world, const GameContent& content);
void CheckMainMenuScene(const platform::World& world, parts::SceneCheck& check);

}  // namespace robo::game
