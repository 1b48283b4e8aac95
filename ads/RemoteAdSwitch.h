#pragma once
// The remote ad switch: when its scene starts it sets the stored integer
// "RemoteConfigCheck" (1 allows banners and interstitials) from the remote
// configuration value "ShowAdsAndroid".
//
// 1. Check the service's prerequisites; unless they are available, log the error
//    "Could not resolve all RemoteConfig dependencies: <status>" and stop.
// 2. Register the defaults "GameEasy" = false, "ShowAdsIOS" = false,
//    "ShowAdsAndroid" = true; log "RemoteConfig configured and ready!".
// 3. Log "Fetching data..." and fetch with a cache expiry of 0 (always anew).
// 4. When the fetch finishes, log "Fetch canceled.", "Fetch encountered an error."
//    or "Fetch completed successfully!" by its outcome, then by the last-fetch
//    status: success activates the values, logs "Remote data loaded and ready
//    (last fetch time <time>)." and "Current Data:", and stores the key (1 when
//    "ShowAdsAndroid" is true, else 0) with a save; a throttled failure logs
//    "Fetch throttled until <time>"; any other failure "Fetch failed for unknown
//    reason"; pending "Latest Fetch call still pending.".
// Only a successful fetch writes the key. The steps after the first run on the
// service's callbacks and do not need the component: the outcome is stored even
// when the start-up scene has been replaced in the meantime.

#include "platform/core/Component.h"

class RemoteAdSwitch : public platform::Behaviour<RemoteAdSwitch> {
 protected:
  void Start() override;
};
