/*
 * Simulates a remote configuration server inside a world. Dependency checks and fetches become
 * closures in a queue ordered by real time; a frame hook drains it in the Services phase, and the
 * closures read the settings and change the fetch state there. A fresh successful fetch copies the
 * server values into the fetched set, Activate copies that into the active set, and lookups go
 * from the active set to the defaults.
 */
#include "platform/services/RemoteConfig.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/World.h"
#include "platform/services/Calendar.h"

namespace platform {

std::string_view ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value that is not one of the enumerators.
  return "UnavailableOther";
}

std::string_view ToString(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Completed: return "Completed";
    case FetchOutcome::Cancelled: return "Cancelled";
    case FetchOutcome::Faulted: return "Faulted";
  }
  return "Faulted";
}

namespace {
std::string TwoDigits(long long v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}
}  // namespace

// For -1 ms the second is -1, the day -1 and the second of the day 86399, which prints as
// 1969-12-31T23:59:59Z.
std::string FormatUtcTime(std::int64_t millis) {
  // Floor division, so times before 1970 come out right too.
  std::int64_t seconds = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
  std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  std::int64_t secOfDay = seconds - days * 86400;
  const CalendarDate date = CivilFromDays(days);
  return std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day) + "T" +
         TwoDigits(secOfDay / 3600) + ":" + TwoDigits(secOfDay / 60 % 60) + ":" + TwoDigits(secOfDay % 60) + "Z";
}

IRemoteConfig& RemoteConfigService(World& world) {
  return world.services().GetOrAdd<IRemoteConfig>([&] { return std::make_shared<SimulatedRemoteConfig>(world); });
}

SimulatedRemoteConfig* SimulatedRemoteConfig::Of(World& world) {
  return dynamic_cast<SimulatedRemoteConfig*>(&RemoteConfigService(world));
}

SimulatedRemoteConfig::SimulatedRemoteConfig(World& world) : world_(&world) {
  // The hook captures this object, so the destructor needs its id to remove it.
  hook_ = world.AddFrameHook(FramePhase::Services, [this] { Deliver(); });
}

SimulatedRemoteConfig::~SimulatedRemoteConfig() {
  // The pointer is compared before it is followed, so a world that is no longer the current one is
  // not touched.
  if (World::CurrentOrNull() == world_) world_->RemoveFrameHook(hook_);
}

std::int64_t SimulatedRemoteConfig::NowMillis() const {
  // realNow() is in microseconds, hence the division.
  return settings.clockOriginMillis + world_->time().realNow() / 1000;
}

void SimulatedRemoteConfig::Schedule(std::function<void()> run) {
  // A negative latency counts as zero. Even then the closure waits for the next Deliver pass.
  pending_.Push(world_->time().realNow() + SecondsToMicros(std::max(0.0f, settings.latency)), std::move(run));
}

void SimulatedRemoteConfig::Deliver() {
  pending_.DeliverDue([this] { return world_->time().realNow(); },
                      [](std::function<void()>& run) {
                        if (run) run();
                      });
}

void SimulatedRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> done) {
  ++dependencyChecks_;
  Schedule([this, done = std::move(done)] {
    if (done) done(settings.dependencyStatus);
  });
}

void SimulatedRemoteConfig::SetDefaults(const RemoteValues& defaults) {
  // Merges: given keys are overwritten, earlier ones not named here stay.
  for (const auto& [key, value] : defaults) defaults_[key] = value;
}

void SimulatedRemoteConfig::Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) {
  fetches_.push_back(cacheExpirationSeconds);
  Schedule([this, cacheExpirationSeconds, done = std::move(done)] {
    const std::int64_t now = NowMillis();
    switch (settings.fetchStatus) {
      case LastFetchStatus::Success: {
        // With an expiry of 60 seconds, a fetch 59999 ms old still counts as cached and one of
        // 60000 ms does not. everFetched_ is needed because fetchTimeMillis starts at 0, which is
        // also a valid time.
        const bool cached = everFetched_ && cacheExpirationSeconds > 0.0 &&
                            static_cast<double>(now - info_.fetchTimeMillis) < cacheExpirationSeconds * 1000.0;
        if (!cached) {
          // A cached result skips this block, so it gives Activate nothing new and keeps the old
          // fetch time.
          fetched_ = settings.serverValues;
          fetchedNew_ = true;
          everFetched_ = true;
          info_.fetchTimeMillis = now;
        }
        info_.lastFetchStatus = LastFetchStatus::Success;
        break;
      }
      case LastFetchStatus::Failure:
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = settings.failureReason;
        if (settings.failureReason == FetchFailureReason::Throttled)
          info_.throttledEndTimeMillis = now + static_cast<std::int64_t>(settings.throttleSeconds * 1000.0);
        break;
      case LastFetchStatus::Pending:
        info_.lastFetchStatus = LastFetchStatus::Pending;
        break;
    }
    // The outcome has its own setting, independent of fetchStatus: a task can complete while the
    // fetch status says Failure.
    if (done) done(settings.fetchOutcome);
  });
}

bool SimulatedRemoteConfig::Activate() {
  ++activations_;
  if (!fetchedNew_) return false;
  // Replaces the whole active set, so a key the server stopped sending falls back to its default.
  active_ = fetched_;
  fetchedNew_ = false;
  return true;
}

bool SimulatedRemoteConfig::GetBoolean(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return false;
}

}  // namespace platform
