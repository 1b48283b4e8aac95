/*
 * Checks a simulated remote configuration service: time formatting, delayed callbacks, activation,
 * caching and throttling. Tests set the simulated server's behaviour through its settings, start a
 * fetch, and step the world, because results arrive during a later frame. A fetched value then
 * needs an explicit activation before reads see it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/RemoteConfig.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class RemoteConfigTest : public robo::test::WorldFixture {
 protected:
  SimulatedRemoteConfig& config() { return *SimulatedRemoteConfig::Of(world()); }
};

TEST_F(RemoteConfigTest, FormatsUtcTimes) {
  struct Case {
    std::int64_t millis;
    const char* text;
  };
  // Milliseconds are dropped by rounding down, also before 1970: 951825599999 stays at 11:59:59,
  // and -1 belongs to the last second of 1969 rather than to 00:00:00.
  for (const Case& c : {Case{0, "1970-01-01T00:00:00Z"}, Case{1704067200000, "2024-01-01T00:00:00Z"},
                        Case{951825599999, "2000-02-29T11:59:59Z"}, Case{-1, "1969-12-31T23:59:59Z"},
                        Case{4102444800000, "2100-01-01T00:00:00Z"}}) {
    EXPECT_EQ(FormatUtcTime(c.millis), c.text) << c.millis;
  }
}

TEST_F(RemoteConfigTest, CallbacksArriveLaterOnTheMainLoop) {
  config().settings.latency = 0.25f;
  std::vector<std::string> calls;
  config().CheckDependencies([&](DependencyStatus s) { calls.push_back(std::string(ToString(s))); });
  config().Fetch(0.0, [&](FetchOutcome o) { calls.push_back(std::string(ToString(o))); });
  EXPECT_TRUE(calls.empty());
  // Two frames fall short of the 0.25 s latency; the third reaches it and delivers both callbacks
  // in the order they were requested.
  StepFrames(2);
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"Available", "Completed"}));
}

TEST_F(RemoteConfigTest, ValuesComeFromActivatedFetchesThenDefaults) {
  config().settings.latency = 0.0f;
  config().settings.serverValues = {{"ShowAdsAndroid", false}};
  config().SetDefaults({{"ShowAdsAndroid", true}, {"GameEasy", true}});
  EXPECT_TRUE(config().GetBoolean("ShowAdsAndroid"));
  EXPECT_FALSE(config().GetBoolean("Unknown"));
  config().Fetch(0.0, nullptr);
  Step();
  EXPECT_EQ(config().Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_TRUE(config().GetBoolean("ShowAdsAndroid"));  // fetched, not yet active
  EXPECT_TRUE(config().Activate());
  EXPECT_FALSE(config().GetBoolean("ShowAdsAndroid"));
  EXPECT_TRUE(config().GetBoolean("GameEasy"));
  EXPECT_FALSE(config().Activate());  // nothing new
}

TEST_F(RemoteConfigTest, CacheExpiryKeepsARecentFetchAndZeroAlwaysFetches) {
  config().settings.latency = 0.0f;
  config().Fetch(0.0, nullptr);
  Step();
  const std::int64_t first = config().Info().fetchTimeMillis;
  config().settings.serverValues = {{"ShowAdsAndroid", false}};
  AdvanceSeconds(10.0f);
  // The last fetch is about 10 s old, well under 3600 s, so it still counts as fresh and its
  // timestamp stays.
  config().Fetch(3600.0, nullptr);
  Step();
  EXPECT_EQ(config().Info().fetchTimeMillis, first);
  config().Fetch(0.0, nullptr);
  Step();
  EXPECT_GT(config().Info().fetchTimeMillis, first);
  config().Activate();
  EXPECT_FALSE(config().GetBoolean("ShowAdsAndroid"));
  // The request answered from the cache is recorded too.
  EXPECT_EQ(config().fetches(), (std::vector<double>{0.0, 3600.0, 0.0}));
}

TEST_F(RemoteConfigTest, AThrottledFetchReportsWhenItMayBeRetried) {
  config().settings.latency = 0.0f;
  config().settings.fetchStatus = LastFetchStatus::Failure;
  config().settings.failureReason = FetchFailureReason::Throttled;
  config().settings.throttleSeconds = 60.0;
  config().Fetch(0.0, nullptr);
  Step();
  const RemoteConfigInfo info = config().Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  // 60 s becomes 60000 ms, counted from the failed fetch; no frame runs in between, so the
  // comparison is exact.
  EXPECT_EQ(info.throttledEndTimeMillis, config().NowMillis() + 60000);
}

}  // namespace
