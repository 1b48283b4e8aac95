/*
 * Checks which analytics events the GameAnalytics handlers log and which service receives them.
 * The parameterised test reaches every listed handler by name through a button, as a scene would,
 * while the other tests call methods directly. Events go to the recording service by default,
 * which can pass them on through onEvent, or to a service installed in its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "analytics/GameAnalytics.h"
#include "platform/presentation/UI.h"
#include "platform/services/Analytics.h"
#include "progress/PlayerData.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class GameAnalyticsTest : public robo::test::WorldFixture {
 protected:
  GameAnalyticsTest() { analytics = &world().CreateGameObject("Analytics").AddComponent<GameAnalytics>(); }

  // Usable only while the recording service is the active one; once another is installed, Of
  // returns null.
  RecordingAnalytics& recorded() { return *RecordingAnalytics::Of(world()); }

  GameAnalytics* analytics = nullptr;
};

// One handler, the name of the event it must log, and whether that event has the level as its only
// parameter.
struct HandlerCase {
  const char* handler;
  const char* event;
  bool carriesLevel;
};

class GameAnalyticsHandlers : public GameAnalyticsTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(GameAnalyticsHandlers, EachHandlerLogsItsOneEventThroughAButton) {
  const HandlerCase& c = GetParam();
  // The stored id counts from zero while the event counts from one, so id 4 must be logged as
  // level 5.
  PlayerData::SelectedLevelID(4);
  // Moves the frame counter off zero, so that the frame check on the event means something.
  StepFrames(3);
  Button& button = world().CreateGameObject("Button").AddComponent<Button>();
  button.AddListener(*analytics, c.handler);
  button.Click();

  // Stops here if the count is wrong, since the next line reads the first event.
  ASSERT_EQ(recorded().events().size(), 1u);
  const AnalyticsEvent& e = recorded().events()[0];
  EXPECT_EQ(e.name, c.event);
  EXPECT_EQ(e.frame, 3);
  if (c.carriesLevel) {
    ASSERT_EQ(e.parameters.size(), 1u);
    EXPECT_EQ(e.parameters[0].name, "level");
    // The value is held as a 64-bit integer; std::get throws if the event carried another type.
    EXPECT_EQ(std::get<std::int64_t>(e.parameters[0].value), 5);
    EXPECT_EQ(ToString(e), std::string(c.event) + " level=5");
  } else {
    EXPECT_TRUE(e.parameters.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(All, GameAnalyticsHandlers,
                         ::testing::Values(HandlerCase{"LevelStarted", "level_start", true},
                                           HandlerCase{"LevelCompleted", "level_complete", true},
                                           HandlerCase{"LevelFailed", "level_fail", true},
                                           HandlerCase{"CharacterBought", "character_purchase", false},
                                           HandlerCase{"RewardedVideoWatched", "rewarded_video_complete", false}));

TEST_F(GameAnalyticsTest, RepeatedCallsLogEveryTimeInOrderAndReachAForwardingService) {
  std::vector<std::string> forwarded;
  recorded().onEvent = [&](const AnalyticsEvent& e) { forwarded.push_back(ToString(e)); };
  // No level was selected in this test, so the events carry level 1, which is id 0 plus one.
  analytics->LevelStarted();
  analytics->LevelFailed();
  analytics->LevelStarted();
  analytics->LevelCompleted();
  EXPECT_EQ(forwarded, (std::vector<std::string>{"level_start level=1", "level_fail level=1", "level_start level=1",
                                                 "level_complete level=1"}));
  // Forwarding does not replace recording: the service still holds both starts.
  EXPECT_EQ(recorded().Count("level_start"), 2u);
}

// A service a front end installs takes every event; the recording default is not made.
class CountingAnalytics final : public IAnalytics {
 public:
  void LogEvent(const AnalyticsEvent& e) override { names.push_back(e.name); }
  std::vector<std::string> names;
};

TEST_F(GameAnalyticsTest, AnInstalledServiceReceivesTheEvents) {
  auto service = std::make_shared<CountingAnalytics>();
  // Installed before the first event, because the recording service would otherwise be created to
  // take it.
  world().services().Set<IAnalytics>(service);
  analytics->CharacterBought();
  EXPECT_EQ(service->names, std::vector<std::string>{"character_purchase"});
  EXPECT_EQ(RecordingAnalytics::Of(world()), nullptr);
}

}  // namespace
