#pragma once
// What a scripted run observes, recorded as it happens: the events its checks
// look at (log lines, sounds started, advertising-service operations, what the
// ad network received, analytics events) and, with a trace stream, one JSON
// object a line for every observable event.
//
// The recorder watches the game through decorators of the services the world
// offers (the preferences store, the audio output, the ad network), a log sink,
// the advertising service's observer, and once per frame (end of frame) a poll of
// the scene: the time scale, the loaded scene, objects activated, deactivated and
// spawned, and texts changed. Nothing here changes what the game does.
//
// Trace lines: {"frame":F,"time":T,"event":KIND,...} with T the real time in
// seconds (six decimals, from the world's microsecond clock) and the event's
// fields in a fixed order, so the same content, seed and script give the same
// bytes. Kinds: log, sound, scene-load-started, scene-loaded, pref-write,
// pref-save, ad-call, network-request, network-show, analytics,
// timescale, activated, deactivated, spawned (with the new object's position in
// millimetres), text, boot, relaunch.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsPlugin.h"
#include "platform/core/Log.h"
#include "platform/presentation/Audio.h"
#include "platform/services/AdNetwork.h"
#include "platform/storage/Preferences.h"

namespace platform {
class World;
}

namespace robo::script {

struct LogRecord {
  platform::LogLevel level = platform::LogLevel::Info;
  std::string text;
};
struct SoundRecord {
  std::string name;
};
struct NetworkRecord {
  bool show = false;  // a show, else a load request
  platform::AdFormat format = platform::AdFormat::Banner;
  std::string unit;
  platform::AdRequest request;  // loads only
};
struct AdCallRecord {
  std::string operation;
  std::string unit;
  std::vector<platform::AdRequest> requests;  // what reached the network during the call
};
struct AnalyticsRecord {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
};

class Recorder final : public AdsPlugin::Observer {
 public:
  // `trace` may be null (no trace written); it must outlive the recorder.
  explicit Recorder(std::ostream* trace);
  ~Recorder() override;

  // Attaches to a new world: the log sink, the observer, the per-frame poll.
  // The decorators are installed by the caller (see below) before the game runs.
  void Attach(platform::World& world);
  void Detach();

  // A trace line of any kind (the runner's own: boot, relaunch).
  void Emit(std::string_view event, nlohmann::ordered_json fields);
  void Poll();

  // --- recorded events (the checks' windows look at these) -------------------
  std::vector<LogRecord> logs;
  std::vector<SoundRecord> sounds;
  std::vector<AdCallRecord> adCalls;
  std::vector<NetworkRecord> network;
  std::vector<AnalyticsRecord> analytics;
  // Every preference key the run has seen written (for dumps).
  std::set<std::string, std::less<>> prefKeys;

  // --- called by the decorators ----------------------------------------------
  void OnLog(const platform::LogEntry& entry);
  void OnSound(std::string name, const platform::AudioEvent& event);
  void OnPrefWrite(std::string_view key, std::int32_t value);
  void OnPrefSave(bool ok);
  void OnNetwork(NetworkRecord record);
  void OnAnalytics(AnalyticsRecord record);

  void OperationBegan(std::string_view operation, std::string_view unit) override;
  void OperationEnded() override;

 private:
  class Sink;
  platform::World* world_ = nullptr;
  std::ostream* trace_;
  std::shared_ptr<Sink> sink_;
  int hook_ = 0;
  std::vector<std::size_t> openCalls_;  // indices into adCalls of operations still running

  // Poll state.
  bool polled_ = false;
  float timeScale_ = 1.0f;
  int sceneLoads_ = -1;
  int sceneLoadsAtLastPoll_ = -1;
  bool loaderScreen_ = false;
  std::map<std::uint64_t, bool> active_;          // object id -> active flag
  std::map<std::uint64_t, std::string> texts_;   // Text component id -> text
};

// The preferences store as the game sees it: forwards to the real store and
// tells the recorder of every write and save. Remembers what was last saved, so
// a relaunch on an in-memory store starts from exactly that.
class RecordingPreferences final : public platform::IPreferences {
 public:
  RecordingPreferences(std::shared_ptr<platform::IPreferences> inner, Recorder& recorder);
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  bool HasKey(std::string_view key) const override;
  platform::IPreferences& inner() { return *inner_; }
  // Called after every successful save.
  std::function<void()> onSaved;

 protected:
  bool SaveNow() override;

 private:
  std::shared_ptr<platform::IPreferences> inner_;
  Recorder& recorder_;
};

// The audio output: forwards to a recording output and names each started sound
// after the sound player's table entry that owns the source (else its clip).
class RecordingAudioOutput final : public platform::IAudioOutput {
 public:
  explicit RecordingAudioOutput(Recorder& recorder) : recorder_(recorder) {}
  void Play(const platform::AudioEvent& event) override;
  void Stop(const platform::AudioEvent& event) override;

 private:
  Recorder& recorder_;
  platform::RecordingAudioOutput inner_;
};

// The ad network: forwards to a simulated network and records every load and
// show. `closeEarlyNext` makes the next shown rewarded video close before its
// reward.
class RecordingAdNetwork final : public platform::IAdNetwork {
 public:
  RecordingAdNetwork(std::shared_ptr<platform::SimulatedAdNetwork> inner, Recorder& recorder);

  platform::SimulatedAdNetwork& simulated() { return *inner_; }
  bool closeEarlyNext = false;

  void Initialize(std::string_view applicationId) override;
  void SetMediationConsent(bool consent) override;
  void SetListener(platform::IAdNetworkListener* listener) override;
  platform::AdId CreateBanner(std::string_view adUnitId, platform::AdSize size, platform::AdPosition position) override;
  void LoadBanner(platform::AdId banner, const platform::AdRequest& request) override;
  void ShowBanner(platform::AdId banner) override;
  void HideBanner(platform::AdId banner) override;
  platform::AdId CreateInterstitial(std::string_view adUnitId) override;
  void LoadInterstitial(platform::AdId interstitial, const platform::AdRequest& request) override;
  bool IsInterstitialLoaded(platform::AdId interstitial) const override;
  void ShowInterstitial(platform::AdId interstitial) override;
  void DestroyInterstitial(platform::AdId interstitial) override;
  platform::AdId PrepareRewardedVideo() override;
  void LoadRewardedVideo(platform::AdId channel, const platform::AdRequest& request, std::string_view adUnitId) override;
  bool IsRewardedVideoLoaded(platform::AdId channel) const override;
  void ShowRewardedVideo(platform::AdId channel) override;

 private:
  std::string UnitOf(platform::AdId ad) const;
  std::shared_ptr<platform::SimulatedAdNetwork> inner_;
  Recorder& recorder_;
  std::map<platform::AdId, std::string> units_;
  std::string rewardedUnit_;
};

std::string_view LevelName(platform::LogLevel level);  // "info", "warning", "error"
std::string_view FormatName(platform::AdFormat format);  // "banner", "interstitial", "rewarded"

}  // namespace robo::script
