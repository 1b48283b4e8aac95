#pragma once
// The analytics service: named events with parameters, sent to a studio's
// analytics backend.
//
// Contract of every implementation
// - LogEvent returns at once and never blocks the frame: an implementation that
//   sends over a network queues the event and sends it off the main loop. It never
//   calls back into the game.
// - Events keep their order; parameters keep the order they were given in.
// - Names are short lower-case words joined by underscores ("level_start").
//
// Game code calls Analytics::LogEvent, which reaches the current world's
// IAnalytics service. The default records every event in memory and sends
// nothing; a front end may install one that forwards events (a trace, a backend).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class World;

using AnalyticsValue = std::variant<std::int64_t, double, std::string>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  std::int64_t frame = 0;  // the world's frame number when the event was logged
};

// "level_start level=3" (strings quoted), for traces and messages.
std::string ToString(const AnalyticsEvent& event);

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogEvent(const AnalyticsEvent& event) = 0;
};

// The world's analytics service; installs a RecordingAnalytics when none is set.
IAnalytics& AnalyticsService(World& world);

// Keeps every event, in order. `onEvent`, when set, is called with each event as it
// is recorded (a front end's trace); it must not log further events.
class RecordingAnalytics final : public IAnalytics {
 public:
  static RecordingAnalytics* Of(World& world);

  std::function<void(const AnalyticsEvent&)> onEvent;

  void LogEvent(const AnalyticsEvent& event) override;

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  std::size_t Count(std::string_view name) const;
  void Clear() { events_.clear(); }

 private:
  std::vector<AnalyticsEvent> events_;
};

// The current world's analytics, as game code reaches it. The frame number is
// filled in here.
struct Analytics {
  static void LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters = {});
};

}  // namespace platform
