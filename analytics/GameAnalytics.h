#pragma once
// The game's analytics events: five handlers, each logging one fixed event to the
// platform's analytics service (platform/services/Analytics.h). Nothing in the game
// logic calls them; scenes bind them to buttons and events.
//
// | Handler               | Event                     | Parameters                          |
// |-----------------------|---------------------------|-------------------------------------|
// | LevelStarted          | "level_start"             | "level": stored level index + 1     |
// | LevelCompleted        | "level_complete"          | "level"                             |
// | LevelFailed           | "level_fail"              | "level"                             |
// | CharacterBought       | "character_purchase"      | none                                |
// | RewardedVideoWatched  | "rewarded_video_complete" | none                                |
//
// The level number is read from PlayerData::SelectedLevelID when the handler runs.
// Each call logs exactly one event; there is no de-duplication.

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"

class GameAnalytics : public platform::Behaviour<GameAnalytics> {
 public:
  static constexpr const char* kLevelStart = "level_start";
  static constexpr const char* kLevelComplete = "level_complete";
  static constexpr const char* kLevelFail = "level_fail";
  static constexpr const char* kCharacterPurchase = "character_purchase";
  static constexpr const char* kRewardedVideoComplete = "rewarded_video_complete";

  void LevelStarted();
  void LevelCompleted();
  void LevelFailed();
  void CharacterBought();
  void RewardedVideoWatched();

  const platform::HandlerTable* Handlers() const override;
};
