/*
 * Carries a message from Debug's static calls to the sinks: WriteCurrent looks up the current
 * world's log, Log::Write builds one stamped entry, and the sinks store or print it. Sinks run
 * inside the logging call, so a slow one holds up the caller.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/core/World.h"

namespace platform {

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// Matches whole messages, not parts: "load" does not find "load failed".
bool CapturedLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

bool CapturedLogSink::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == level && e.message == text; });
}

std::size_t CapturedLogSink::Count(std::string_view text) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.message == text; }));
}

std::size_t CapturedLogSink::CountLevel(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void StderrLogSink::Write(const LogEntry& entry) {
  // Relies on the enumerators rising in severity: a minimum of Warning (1) drops Info (0).
  if (static_cast<int>(entry.level) < static_cast<int>(minimum_)) return;
  std::string_view level = ToString(entry.level);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(level.size()), level.data(),
               static_cast<int>(entry.message.size()), entry.message.data());
}

void TraceLogSink::Write(const LogEntry& entry) {
  out_ << '[' << entry.frame << "] " << ToString(entry.level) << ": " << entry.message << '\n';
}

void Log::RemoveSink(const ILogSink* sink) {
  // Matches by address; an unknown pointer changes nothing. The sink is destroyed here if the list
  // held its last shared_ptr.
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.get() == sink; }),
               sinks_.end());
}

void Log::Write(LogLevel level, std::string_view message) {
  if (sinks_.empty()) return;
  // The frame is read through the pointer on every write, so its source must outlive its use here.
  LogEntry entry{level, std::string(message), frame_ ? *frame_ : 0};
  // A sink may not add or remove sinks while writing; iterate a stable range.
  for (std::size_t i = 0; i < sinks_.size(); ++i) sinks_[i]->Write(entry);
}

namespace {
void WriteCurrent(LogLevel level, std::string_view message) {
  if (World* w = World::CurrentOrNull()) {
    w->log().Write(level, message);
    return;
  }
  // Reached only without a world; a world whose log has no sinks drops the line instead.
  StderrLogSink(LogLevel::Info).Write(LogEntry{level, std::string(message), 0});
}
}  // namespace

void Debug::Log(std::string_view message) { WriteCurrent(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { WriteCurrent(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { WriteCurrent(LogLevel::Error, message); }

}  // namespace platform
