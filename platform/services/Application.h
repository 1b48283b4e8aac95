#pragma once
// The application's ties to the operating system: opening a web address in the
// system's browser or store, and quitting. Neither reports a result.
//
// Game code calls Application::OpenURL / Application::Quit, which reach the current
// world's IApplication service. The default records the calls and does nothing
// else, so a run never leaves the process; a front end may install one that acts.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

class IApplication {
 public:
  virtual ~IApplication() = default;
  virtual void OpenURL(std::string_view url) = 0;
  virtual void Quit() = 0;
};

// The world's application service; installs a RecordingApplication when none is set.
IApplication& ApplicationService(World& world);

class RecordingApplication final : public IApplication {
 public:
  static RecordingApplication* Of(World& world);

  void OpenURL(std::string_view url) override { openedUrls_.emplace_back(url); }
  void Quit() override { ++quitRequests_; }

  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  int quitRequests() const { return quitRequests_; }

 private:
  std::vector<std::string> openedUrls_;
  int quitRequests_ = 0;
};

// The current world's application service, as game code reaches it.
struct Application {
  static void OpenURL(std::string_view url);
  static void Quit();
};

}  // namespace platform
