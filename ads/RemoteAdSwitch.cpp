/*
 * Decides from a remotely configured value whether ads are allowed and stores the answer in the
 * preferences. Control passes through callbacks: Start checks the dependencies, InitializeAndFetch
 * registers defaults and begins the fetch, and FetchComplete evaluates the result. Both later
 * steps are free functions that look up World::Current() when they run, so they hold no pointer to
 * the component or its world.
 */
#include "ads/RemoteAdSwitch.h"

#include <string>

#include "platform/services/RemoteConfig.h"
#include "platform/core/World.h"

namespace {

using platform::World;

void FetchComplete(platform::FetchOutcome outcome) {
  World& world = World::Current();
  platform::Log& log = world.log();
  switch (outcome) {
    case platform::FetchOutcome::Cancelled: log.Info("Fetch canceled."); break;
    case platform::FetchOutcome::Faulted: log.Info("Fetch encountered an error."); break;
    case platform::FetchOutcome::Completed: log.Info("Fetch completed successfully!"); break;
  }
  // The outcome above is only logged. What happens next depends on the service's own last-fetch
  // status, which is examined even after a cancelled or faulted fetch.
  platform::IRemoteConfig& config = platform::RemoteConfigService(world);
  const platform::RemoteConfigInfo info = config.Info();
  switch (info.lastFetchStatus) {
    case platform::LastFetchStatus::Success:
      // Must come before GetBoolean, so that the value read below is the one just fetched.
      config.Activate();
      log.Info("Remote data loaded and ready (last fetch time " + platform::FormatUtcTime(info.fetchTimeMillis) +
               ").");
      log.Info("Current Data:");
      // A fetched false stores 0. On failure or pending this line is not reached, so the key keeps
      // its earlier value and the default of true is not written.
      world.prefs().SetInt("RemoteConfigCheck", config.GetBoolean("ShowAdsAndroid") ? 1 : 0);
      world.prefs().Save();
      break;
    case platform::LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == platform::FetchFailureReason::Throttled)
        log.Info("Fetch throttled until " + platform::FormatUtcTime(info.throttledEndTimeMillis));
      else
        log.Info("Fetch failed for unknown reason");
      break;
    case platform::LastFetchStatus::Pending: log.Info("Latest Fetch call still pending."); break;
  }
}

void InitializeAndFetch() {
  World& world = World::Current();
  platform::IRemoteConfig& config = platform::RemoteConfigService(world);
  // Defaults are in place before the fetch starts, so a key that the remote side does not supply
  // still has a value when read.
  config.SetDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  world.log().Info("RemoteConfig configured and ready!");
  world.log().Info("Fetching data...");
  config.Fetch(0.0, &FetchComplete);
}

}  // namespace

void RemoteAdSwitch::Start() {
  platform::RemoteConfigService(world()).CheckDependencies([](platform::DependencyStatus status) {
    if (status == platform::DependencyStatus::Available) {
      InitializeAndFetch();
    } else {
      World::Current().log().Error("Could not resolve all RemoteConfig dependencies: " +
                                   std::string(platform::ToString(status)));
    }
  });
}
