/*
 * Sends analytics events from argument-free handlers. The three level handlers go through one
 * helper that adds the level number, while the purchase and video events carry no parameters.
 */
#include "analytics/GameAnalytics.h"

#include <cstdint>

#include "platform/services/Analytics.h"
#include "progress/PlayerData.h"

namespace {
void LogLevelEvent(const char* name) {
  // The stored index counts from 0, so index 0 is reported as level 1. It is widened to 64 bits
  // before the addition. The selection is read now, so a handler fired after the selection has
  // moved on reports the new level.
  platform::Analytics::LogEvent(name, {{"level", std::int64_t{PlayerData::SelectedLevelID()} + 1}});
}
}  // namespace

void GameAnalytics::LevelStarted() { LogLevelEvent(kLevelStart); }

void GameAnalytics::LevelCompleted() { LogLevelEvent(kLevelComplete); }

void GameAnalytics::LevelFailed() { LogLevelEvent(kLevelFail); }

void GameAnalytics::CharacterBought() { platform::Analytics::LogEvent(kCharacterPurchase); }

void GameAnalytics::RewardedVideoWatched() { platform::Analytics::LogEvent(kRewardedVideoComplete); }

const platform::HandlerTable* GameAnalytics::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(GameAnalytics, LevelStarted),
      PLATFORM_HANDLER(GameAnalytics, LevelCompleted),
      PLATFORM_HANDLER(GameAnalytics, LevelFailed),
      PLATFORM_HANDLER(GameAnalytics, CharacterBought),
      PLATFORM_HANDLER(GameAnalytics, RewardedVideoWatched),
  }};
  return &table;
}
