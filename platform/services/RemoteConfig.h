#pragma once
// The remote configuration service: values set on a server, fetched by the game,
// with defaults registered by the game for keys the server does not send.
//
// Contract of every implementation
// - CheckDependencies and Fetch return at once; their callback runs later, on the
//   main loop, never from inside the call.
// - Fetch(cacheExpiration): fetches anew unless a successful fetch is younger than
//   `cacheExpirationSeconds` (0 always fetches). The callback gets the task's
//   outcome; Info() then tells the last fetch's status.
// - Fetched values take effect only after Activate(). GetBoolean reads the active
//   value, else the registered default, else false.
// - Times are milliseconds since 1970-01-01 00:00 UTC.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/DueQueue.h"
#include "platform/time/Time.h"

namespace platform {

class World;

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

enum class FetchOutcome { Completed, Cancelled, Faulted };
std::string_view ToString(FetchOutcome outcome);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct RemoteConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::int64_t fetchTimeMillis = 0;           // of the last successful fetch
  std::int64_t throttledEndTimeMillis = 0;    // while throttled: when fetching is allowed again
};

using RemoteValues = std::map<std::string, bool, std::less<>>;

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetDefaults(const RemoteValues& defaults) = 0;
  virtual void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) = 0;
  virtual RemoteConfigInfo Info() const = 0;
  // Makes the last fetched values the active ones; false when there was nothing new.
  virtual bool Activate() = 0;
  virtual bool GetBoolean(std::string_view key) const = 0;
};

// "2024-01-01T00:00:00Z" (UTC, whole seconds).
std::string FormatUtcTime(std::int64_t millis);

// The world's remote configuration; installs a SimulatedRemoteConfig when none is set.
IRemoteConfig& RemoteConfigService(World& world);

// A simulated service whose server values and fetch results are settings.
// Callbacks run in the Services phase of a frame (see Lifecycle.h), at the earliest
// in the frame after the call, once `latency` real seconds have passed. Its clock
// is `clockOriginMillis` plus the world's real time, so runs are reproducible.
// The settings are read when a callback falls due, not when the call is made.
class SimulatedRemoteConfig final : public IRemoteConfig {
 public:
  struct Settings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    RemoteValues serverValues{{"ShowAdsAndroid", true}, {"ShowAdsIOS", false}, {"GameEasy", false}};
    FetchOutcome fetchOutcome = FetchOutcome::Completed;
    // The last-fetch status a fetch leaves behind; Failure uses failureReason.
    LastFetchStatus fetchStatus = LastFetchStatus::Success;
    FetchFailureReason failureReason = FetchFailureReason::Error;
    double throttleSeconds = 3600.0;  // a throttled fetch may be retried after this long
    float latency = 0.5f;             // real seconds from a call to its callback
    std::int64_t clockOriginMillis = 1704067200000;  // 2024-01-01T00:00:00Z
  };

  explicit SimulatedRemoteConfig(World& world);
  ~SimulatedRemoteConfig() override;
  SimulatedRemoteConfig(const SimulatedRemoteConfig&) = delete;
  SimulatedRemoteConfig& operator=(const SimulatedRemoteConfig&) = delete;

  // The world's service if it is a simulated one (installing the default if none is set).
  static SimulatedRemoteConfig* Of(World& world);

  Settings settings;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  void SetDefaults(const RemoteValues& defaults) override;
  void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) override;
  RemoteConfigInfo Info() const override { return info_; }
  bool Activate() override;
  bool GetBoolean(std::string_view key) const override;

  // --- what happened ------------------------------------------------------
  int dependencyChecks() const { return dependencyChecks_; }
  const RemoteValues& defaults() const { return defaults_; }
  // Cache expiry of every fetch, in call order.
  const std::vector<double>& fetches() const { return fetches_; }
  int activations() const { return activations_; }
  std::int64_t NowMillis() const;

 private:
  void Schedule(std::function<void()> run);
  void Deliver();

  World* world_;
  int hook_ = 0;
  DueQueue<std::function<void()>> pending_;

  RemoteValues defaults_;
  RemoteValues fetched_;
  RemoteValues active_;
  bool fetchedNew_ = false;
  bool everFetched_ = false;
  RemoteConfigInfo info_;

  int dependencyChecks_ = 0;
  std::vector<double> fetches_;
  int activations_ = 0;
};

}  // namespace platform
