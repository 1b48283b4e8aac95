/*
 * Runs RemoteAdSwitch against a simulated remote configuration and checks what it logs, stores and
 * saves for each outcome of the fetch. A test first sets the simulated server's answer, then Run
 * adds the component and lets two seconds pass. A successful fetch writes the switch to the
 * preferences as 1 or 0, while the other outcomes tested leave the stored value alone. The last
 * test shows that the result arrives even when the scene that started the check has been replaced.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/RemoteAdSwitch.h"
#include "platform/services/RemoteConfig.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class RemoteAdSwitchTest : public robo::test::WorldFixture {
 protected:
  SimulatedRemoteConfig& config() { return *SimulatedRemoteConfig::Of(world()); }
  // Drops the levels and keeps the messages in the order they were logged, so a whole run can be
  // compared with one list.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& e : log().entries()) out.push_back(e.message);
    return out;
  }
  // Tells a missing key from a stored 0, which GetInt with its default of 0 could not do.
  std::optional<int> Stored() {
    if (!prefs().HasKey("RemoteConfigCheck")) return std::nullopt;
    return prefs().GetInt("RemoteConfigCheck", 0);
  }
  // Settings and stored values must be in place before this call, as the check begins with the
  // component.
  void Run() {
    world().CreateGameObject("RemoteConfig").AddComponent<RemoteAdSwitch>();
    AdvanceSeconds(2.0f);
  }
};

TEST_F(RemoteAdSwitchTest, EveryFetchBranch) {
  struct Case {
    const char* name;
    FetchOutcome outcome;
    LastFetchStatus status;
    // Read only when the fetch failed; the success and pending cases fill it with Error, and their
    // expected lines show no trace of it.
    FetchFailureReason reason;
    RemoteValues server;
    // The value stored before the run, or nullopt for no key. Cases that must not write start from
    // 1 while the server says false, so a wrong write would show as 0.
    std::optional<int> before;
    std::vector<std::string> lines;
    std::optional<int> after;
  };
  const std::string ready = "RemoteConfig configured and ready!";
  const std::string fetching = "Fetching data...";
  const std::string loaded = "Remote data loaded and ready (last fetch time 2024-01-01T00:00:00Z).";
  // When the server lacks ShowAdsAndroid, the local default true applies, so the stored 0 of that
  // case turns into 1.
  const std::vector<Case> cases = {
      {"success, ads on", FetchOutcome::Completed, LastFetchStatus::Success, FetchFailureReason::Error,
       {{"ShowAdsAndroid", true}}, std::nullopt,
       {ready, fetching, "Fetch completed successfully!", loaded, "Current Data:"}, 1},
      {"success, ads off", FetchOutcome::Completed, LastFetchStatus::Success, FetchFailureReason::Error,
       {{"ShowAdsAndroid", false}}, 1,
       {ready, fetching, "Fetch completed successfully!", loaded, "Current Data:"}, 0},
      {"success, key not on the server: the default", FetchOutcome::Completed, LastFetchStatus::Success,
       FetchFailureReason::Error, {}, 0, {ready, fetching, "Fetch completed successfully!", loaded, "Current Data:"}, 1},
      {"cancelled, failed", FetchOutcome::Cancelled, LastFetchStatus::Failure, FetchFailureReason::Error,
       {{"ShowAdsAndroid", true}}, std::nullopt,
       {ready, fetching, "Fetch canceled.", "Fetch failed for unknown reason"}, std::nullopt},
      {"faulted, throttled", FetchOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled,
       {{"ShowAdsAndroid", false}}, 1,
       {ready, fetching, "Fetch encountered an error.", "Fetch throttled until 2024-01-01T01:00:00Z"}, 1},
      {"completed, pending", FetchOutcome::Completed, LastFetchStatus::Pending, FetchFailureReason::Error,
       {{"ShowAdsAndroid", false}}, 1,
       {ready, fetching, "Fetch completed successfully!", "Latest Fetch call still pending."}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    config().settings.latency = 0.0f;
    config().settings.fetchOutcome = c.outcome;
    config().settings.fetchStatus = c.status;
    config().settings.failureReason = c.reason;
    config().settings.serverValues = c.server;
    if (c.before) prefs().SetInt("RemoteConfigCheck", *c.before);
    // Taken after the earlier value is written, so only saves made by the run itself are counted.
    const int savesBefore = prefs().saves();
    Run();
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Stored(), c.after);
    if (c.status == LastFetchStatus::Success) {
      EXPECT_EQ(prefs().saves() - savesBefore, 1);
      // The value is also flushed, not merely set: no write is left waiting after the one save.
      EXPECT_EQ(prefs().unsavedWrites(), 0);
    } else {
      EXPECT_EQ(prefs().saves(), savesBefore);
    }
    // The defaults are set in every case, whatever the fetch brings, and exactly one fetch starts
    // at time 0.
    EXPECT_EQ(config().defaults(), (RemoteValues{{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}}));
    EXPECT_EQ(config().fetches(), std::vector<double>{0.0});
  }
}

TEST_F(RemoteAdSwitchTest, UnavailablePrerequisitesStopWithAnError) {
  config().settings.dependencyStatus = DependencyStatus::UnavailableMissing;
  Run();
  ASSERT_EQ(log().entries().size(), 1u);
  EXPECT_EQ(log().entries()[0].level, LogLevel::Error);
  EXPECT_EQ(log().entries()[0].message, "Could not resolve all RemoteConfig dependencies: UnavailableMissing");
  // The check ends before it sets defaults or fetches, so nothing reaches the preferences either.
  EXPECT_TRUE(config().defaults().empty());
  EXPECT_TRUE(config().fetches().empty());
  EXPECT_EQ(Stored(), std::nullopt);
}

TEST_F(RemoteAdSwitchTest, TheOutcomeIsStoredAfterTheStartUpSceneIsGone) {
  // The slow answer keeps the fetch open while the scenes change.
  config().settings.latency = 1.0f;
  world().SetBuildList(BuildList{
      {"Start", [](World& w) { w.CreateGameObject("RemoteConfig").AddComponent<RemoteAdSwitch>(); }},
      {"MainMenu", [](World&) {}},
  });
  world().LoadScene(0);
  Step();  // started: the check is under way
  world().LoadScene(1);
  // Confirms that the component is really gone, so the value found later must have been stored
  // without it.
  EXPECT_EQ(world().FindObjectOfType<RemoteAdSwitch>(), nullptr);
  AdvanceSeconds(3.0f);
  EXPECT_EQ(Stored(), 1);
}

}  // namespace
