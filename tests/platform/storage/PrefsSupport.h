#pragma once
// Helpers for the preferences-store tests: a private temporary folder, whole-file
// reads and writes, a log that records lines, and a child-process runner.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/storage/FilePreferences.h"
#include "platform/core/Log.h"

namespace platform {
inline void PrintTo(PreferencesLoad load, std::ostream* out) { *out << ToString(load); }
}  // namespace platform

namespace robo::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "robo-prefs-XXXXXX";
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // Undo any permission change a test made, so the folder can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Names of the entries in the folder, sorted.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Names in `folder` that a save uses for its temporary files ("<name>.tmp...").
inline std::set<std::string> TempNames(const std::string& folder, std::string_view name = "prefs.txt") {
  std::set<std::string> names;
  const std::string prefix = std::string(name) + ".tmp";
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string entry = e.path().filename().string();
    if (entry.rfind(prefix, 0) == 0) names.insert(entry);
  }
  return names;
}

// A log with a captured sink, and substring checks over its lines.
struct PrefsLog {
  platform::Log log;
  std::shared_ptr<platform::CapturedLogSink> sink = std::make_shared<platform::CapturedLogSink>();
  PrefsLog() { log.AddSink(sink); }

  // True when one line of `level` contains every one of `parts`.
  template <class... Parts>
  bool Has(platform::LogLevel level, const Parts&... parts) const {
    for (const auto& e : sink->entries()) {
      if (e.level != level) continue;
      if ((... && (e.message.find(parts) != std::string::npos))) return true;
    }
    return false;
  }
  std::size_t Count(platform::LogLevel level) const { return sink->CountLevel(level); }
  std::size_t Lines() const { return sink->entries().size(); }
  std::string Dump() const {
    std::ostringstream out;
    for (const auto& e : sink->entries()) out << platform::ToString(e.level) << ": " << e.message << '\n';
    return out.str();
  }
};

// Runs `body` in a forked child and returns its exit code (the child's gtest
// assertions would not reach this process, so the body reports by exit code).
// Returns -1 when the child died of a signal.
inline int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -2;
  if (pid == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace robo::test
