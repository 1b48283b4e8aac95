/*
 * Builds analytics events, passes them to the current world's analytics service and renders them
 * as text. The static entry point stamps an event with the frame count; the recording default
 * appends it to a list and then tells its listener.
 */
#include "platform/services/Analytics.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/core/World.h"

namespace platform {

std::string ToString(const AnalyticsEvent& event) {
  std::string out = event.name;
  for (const AnalyticsParameter& p : event.parameters) {
    out += ' ';
    out += p.name;
    out += '=';
    if (auto* i = std::get_if<std::int64_t>(&p.value)) {
      out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&p.value)) {
      char buffer[32];
      // "%g" keeps six significant digits, so 0.1234567 prints as 0.123457.
      std::snprintf(buffer, sizeof buffer, "%g", *d);
      out += buffer;
    } else {
      out += '"';
      out += std::get<std::string>(p.value);
      out += '"';
    }
  }
  return out;
}

IAnalytics& AnalyticsService(World& world) {
  return world.services().GetOrAdd<IAnalytics>([] { return std::make_shared<RecordingAnalytics>(); });
}

// Null when the world holds a different kind of analytics service, so callers must check.
RecordingAnalytics* RecordingAnalytics::Of(World& world) {
  return dynamic_cast<RecordingAnalytics*>(&AnalyticsService(world));
}

void RecordingAnalytics::LogEvent(const AnalyticsEvent& event) {
  events_.push_back(event);
  // The listener gets a reference into the vector, which a nested LogEvent could invalidate by
  // growing it.
  if (onEvent) onEvent(events_.back());
}

std::size_t RecordingAnalytics::Count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [&](const AnalyticsEvent& e) { return e.name == name; }));
}

void Analytics::LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters) {
  World& world = World::Current();
  AnalyticsEvent event{std::string(name), std::vector<AnalyticsParameter>(parameters), world.time().frameCount()};
  AnalyticsService(world).LogEvent(event);
}

}  // namespace platform
