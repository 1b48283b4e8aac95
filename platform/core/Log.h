#pragma once
// The debug log. Lines go to every attached sink in the order they were logged.
// Game code logs through Debug::Log / LogWarning / LogError, which reach the
// current world's log; with no world the line goes to standard error.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::int64_t frame = 0;  // frame number at the time of logging
};

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// Keeps every line; tests read it.
class CapturedLogSink final : public ILogSink {
 public:
  void Write(const LogEntry& entry) override { entries_.push_back(entry); }
  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  std::size_t CountLevel(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
};

// "warning: text" lines on standard error, for the front ends.
class StderrLogSink final : public ILogSink {
 public:
  explicit StderrLogSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
  void Write(const LogEntry& entry) override;

 private:
  LogLevel minimum_;
};

// "[frame] level: text" lines on a stream, for scripted runs whose trace is
// compared byte for byte.
class TraceLogSink final : public ILogSink {
 public:
  explicit TraceLogSink(std::ostream& out) : out_(out) {}
  void Write(const LogEntry& entry) override;

 private:
  std::ostream& out_;
};

class Log {
 public:
  void AddSink(std::shared_ptr<ILogSink> sink) { sinks_.push_back(std::move(sink)); }
  void RemoveSink(const ILogSink* sink);
  void ClearSinks() { sinks_.clear(); }
  void SetFrameSource(const std::int64_t* frame) { frame_ = frame; }

  void Write(LogLevel level, std::string_view message);
  void Info(std::string_view message) { Write(LogLevel::Info, message); }
  void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  void Error(std::string_view message) { Write(LogLevel::Error, message); }

 private:
  std::vector<std::shared_ptr<ILogSink>> sinks_;
  const std::int64_t* frame_ = nullptr;
};

// The engine's debug log as game code reaches it.
struct Debug {
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
};

}  // namespace platform
