/*
 * Records what happens during a scripted run, both in lists kept in memory and, when a stream is
 * given, as a trace with one JSON object per line. Logs, sounds, preferences, ad calls and
 * analytics arrive through the On and Operation methods, several of them from the Recording
 * wrappers, which forward each call to an inner implementation and report it. Changes that nobody
 * announces, such as spawned objects or new label texts, are found by Poll, which compares the
 * world with its state at the previous frame end. Attach ties the recorder to one world at a time,
 * and Detach undoes it.
 */
#include "game/script/Recorder.h"

#include <fmt/format.h>

#include <cmath>

#include "frontend/AsyncLoading.h"
#include "frontend/AudioManager.h"
#include "frontend/LoadingData.h"
#include "game/script/SceneFields.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/presentation/UI.h"

namespace robo::script {

std::string_view LevelName(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Info: return "info";
    case platform::LogLevel::Warning: return "warning";
    case platform::LogLevel::Error: return "error";
  }
  return "info";
}

std::string_view FormatName(platform::AdFormat format) {
  switch (format) {
    case platform::AdFormat::Banner: return "banner";
    case platform::AdFormat::Interstitial: return "interstitial";
    case platform::AdFormat::RewardedVideo: return "rewarded";
  }
  return "banner";
}

namespace {
nlohmann::ordered_json RequestJson(const platform::AdRequest& request) {
  nlohmann::ordered_json extras = nlohmann::ordered_json::object();
  for (const auto& [k, v] : request.extras) extras[k] = v;
  return nlohmann::ordered_json{{"keywords", request.keywords}, {"extras", extras}};
}

// Millimetres, so a position prints the same on every platform.
std::int64_t Rounded(float v) { return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1000.0)); }

// Puts the generation above the slot, so an object that reuses a slot under a new generation gets
// a different key. Generation 1 with slot 5 gives 4294967301.
std::uint64_t Key(const platform::Object& o) {
  return (static_cast<std::uint64_t>(o.id().generation) << 32) | o.id().slot;
}
}  // namespace

// A small adapter the world's log can share ownership of. It refers back to the recorder, so it
// must be removed from the log before the recorder goes away.
class Recorder::Sink final : public platform::ILogSink {
 public:
  explicit Sink(Recorder& r) : r_(r) {}
  void Write(const platform::LogEntry& entry) override { r_.OnLog(entry); }

 private:
  Recorder& r_;
};

Recorder::Recorder(std::ostream* trace) : trace_(trace), sink_(std::make_shared<Sink>(*this)) {}

Recorder::~Recorder() { Detach(); }

// Detaches first, so one recorder can follow a run from world to world. Only the state used for
// comparing frames is reset; the recorded lists go on growing across worlds.
void Recorder::Attach(platform::World& world) {
  Detach();
  world_ = &world;
  world.log().AddSink(sink_);
  AdsPlugin::observer = this;
  openCalls_.clear();
  polled_ = false;
  // No real load count is negative, so the first Poll sees a change and reports the scene already
  // loaded.
  sceneLoads_ = -1;
  sceneLoadsAtLastPoll_ = -1;
  loaderScreen_ = false;
  active_.clear();
  texts_.clear();
  // Polling serves the trace alone, so without a stream the cost of walking every object each
  // frame is avoided.
  if (trace_) hook_ = world.AddFrameHook(platform::FramePhase::EndOfFrame, [this] { Poll(); });
}

void Recorder::Detach() {
  if (!world_) return;
  // The world is touched only while it is still the current one. Otherwise it may already be
  // destroyed, and the pointer is just dropped.
  if (platform::World::CurrentOrNull() == world_) {
    world_->log().RemoveSink(sink_.get());
    if (hook_) world_->RemoveFrameHook(hook_);
  }
  // Another recorder may have registered since, and its registration must stay.
  if (AdsPlugin::observer == this) AdsPlugin::observer = nullptr;
  hook_ = 0;
  world_ = nullptr;
}

// Writes one trace line: frame, time and event name, then the given fields. The time is split with
// integer arithmetic, so 2000045 microseconds print as 2.000045 with no float rounding. Outside a
// world both frame and time are 0.
void Recorder::Emit(std::string_view event, nlohmann::ordered_json fields) {
  if (!trace_) return;
  std::int64_t frame = world_ ? world_->time().frameCount() : 0;
  platform::Micros us = world_ ? world_->time().realNow() : 0;
  // Invalid UTF-8 in a logged text is replaced; by default dump would throw on it.
  std::string body = fields.empty() ? std::string() : fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // body is "{...}": splice its members after the fixed leading fields.
  std::string members = body.size() > 2 ? "," + body.substr(1, body.size() - 2) : std::string();
  *trace_ << fmt::format("{{\"frame\":{},\"time\":{}.{:06d},\"event\":{}{}}}\n", frame, us / 1000000, us % 1000000,
                         nlohmann::json(std::string(event)).dump(), members);
}

void Recorder::OnLog(const platform::LogEntry& entry) {
  logs.push_back(LogRecord{entry.level, entry.message});
  Emit("log", {{"level", LevelName(entry.level)}, {"text", entry.message}});
}

void Recorder::OnSound(std::string name, const platform::AudioEvent& event) {
  // Traced before the name is moved into the list on the next line.
  Emit("sound", {{"name", name}, {"loop", event.loop}});
  sounds.push_back(SoundRecord{std::move(name)});
}

void Recorder::OnPrefWrite(std::string_view key, std::int32_t value) {
  prefKeys.emplace(key);
  Emit("pref-write", {{"key", key}, {"value", value}});
}

void Recorder::OnPrefSave(bool ok) { Emit("pref-save", {{"ok", ok}}); }

void Recorder::OnNetwork(NetworkRecord record) {
  nlohmann::ordered_json fields{{"format", FormatName(record.format)}, {"unit", record.unit}};
  if (!record.show) {
    auto r = RequestJson(record.request);
    fields["keywords"] = r["keywords"];
    fields["extras"] = r["extras"];
    // A request is credited to every ad operation still open, so with one operation nested in
    // another both list it. Shows are not credited to any.
    for (std::size_t i : openCalls_) adCalls[i].requests.push_back(record.request);
  }
  Emit(record.show ? "network-show" : "network-request", std::move(fields));
  network.push_back(std::move(record));
}

void Recorder::OnAnalytics(AnalyticsRecord record) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [k, v] : record.params) params[k] = v;
  Emit("analytics", {{"name", record.name}, {"params", params}});
  analytics.push_back(std::move(record));
}

void Recorder::OperationBegan(std::string_view operation, std::string_view unit) {
  Emit("ad-call", {{"operation", operation}, {"unit", unit}});
  adCalls.push_back(AdCallRecord{std::string(operation), std::string(unit), {}});
  // Holds indices, not pointers, because adCalls may move its elements as it grows. The vector
  // works as a stack, with the innermost operation last.
  openCalls_.push_back(adCalls.size() - 1);
}

void Recorder::OperationEnded() {
  // An end without a matching begin is ignored, which can happen when Attach cleared the stack in
  // between.
  if (!openCalls_.empty()) openCalls_.pop_back();
}

// The first poll after Attach mostly sets the baseline: time scale, objects and texts are stored
// without events. Later polls report differences, so a change that is undone within the same frame
// leaves no trace.
void Recorder::Poll() {
  if (!world_ || !trace_) return;
  platform::World& w = *world_;
  float scale = w.time().timeScale;
  if (!polled_ || scale != timeScale_) {
    if (polled_) Emit("timescale", {{"value", scale}});
    timeScale_ = scale;
  }
  if (w.sceneLoadCount() != sceneLoads_) {
    sceneLoads_ = w.sceneLoadCount();
    // A scene with a negative build index still updates the count but is not reported.
    if (w.activeScene().buildIndex >= 0)
      Emit("scene-loaded", {{"name", w.activeScene().name}, {"index", w.activeScene().buildIndex}});
  }
  bool screen = AsyncLoading::_instance && AsyncLoading::_instance->loadingScreen &&
                AsyncLoading::_instance->loadingScreen->activeSelf();
  // Reported only when the screen goes from hidden to shown, so a load lasting many frames gives
  // one event.
  if (screen && !loaderScreen_) Emit("scene-load-started", {{"name", LoadingData::sceneName}});
  loaderScreen_ = screen;

  // Built afresh and swapped in at the end, so destroyed objects drop out of the comparison; their
  // removal itself is not reported.
  std::map<std::uint64_t, bool> active;
  std::map<std::uint64_t, std::string> texts;
  for (platform::GameObject* o : w.AllObjects()) {
    std::uint64_t k = Key(*o);
    bool now = o->activeSelf();
    active.emplace(k, now);
    auto it = active_.find(k);
    if (polled_) {
      if (it == active_.end()) {
        // Objects that appear together with a scene load belong to the scene and are not spawns.
        // If the count was 3 at the last poll and is 4 now, no new object is reported in this
        // poll. sceneLoads_ cannot be used here, as it was already updated above.
        if (w.sceneLoadCount() == sceneLoadsAtLastPoll_) {
          platform::Vector3 p = o->transform().position();
          Emit("spawned", {{"path", PathOf(o)},
                           {"active", now},
                           {"position", {Rounded(p.x), Rounded(p.y), Rounded(p.z)}}});
        }
      } else if (it->second != now) {
        Emit(now ? "activated" : "deactivated", {{"path", PathOf(o)}});
      }
    }
    for (platform::Component* c : o->components()) {
      auto* t = dynamic_cast<platform::Text*>(c);
      if (!t) continue;
      std::uint64_t tk = Key(*t);
      texts.emplace(tk, t->text);
      auto ti = texts_.find(tk);
      // A text seen for the first time is only stored; events start with its first change.
      if (ti != texts_.end() && ti->second != t->text) Emit("text", {{"path", PathOf(o)}, {"text", t->text}});
    }
  }
  active_ = std::move(active);
  texts_ = std::move(texts);
  sceneLoadsAtLastPoll_ = w.sceneLoadCount();
  polled_ = true;
}

// --- preferences ------------------------------------------------------------

RecordingPreferences::RecordingPreferences(std::shared_ptr<platform::IPreferences> inner, Recorder& recorder)
    : inner_(std::move(inner)), recorder_(recorder) {}

std::int32_t RecordingPreferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return inner_->GetInt(key, defaultValue);
}
void RecordingPreferences::SetInt(std::string_view key, std::int32_t value) {
  inner_->SetInt(key, value);
  recorder_.OnPrefWrite(key, value);
}
bool RecordingPreferences::HasKey(std::string_view key) const { return inner_->HasKey(key); }
bool RecordingPreferences::SaveNow() {
  bool ok = inner_->Save();
  recorder_.OnPrefSave(ok);
  // Runs only after a successful save, and after the save has been recorded.
  if (ok && onSaved) onSaved();
  return ok;
}

// --- audio --------------------------------------------------------------------

void RecordingAudioOutput::Play(const platform::AudioEvent& event) {
  inner_.Play(event);
  // The clip name is the fallback. When the audio manager has a sound playing through the same
  // source, the game's own name for it is recorded instead.
  std::string name(event.clipName());
  if (AudioManager::instance)
    for (const Sound& s : AudioManager::instance->sounds)
      if (s.source && s.source->id() == event.source) {
        name = s.name;
        break;
      }
  recorder_.OnSound(std::move(name), event);
}

void RecordingAudioOutput::Stop(const platform::AudioEvent& event) { inner_.Stop(event); }

// --- ad network ---------------------------------------------------------------

RecordingAdNetwork::RecordingAdNetwork(std::shared_ptr<platform::SimulatedAdNetwork> inner, Recorder& recorder)
    : inner_(std::move(inner)), recorder_(recorder) {}

// Gives an empty string for a handle that was not created through this wrapper.
std::string RecordingAdNetwork::UnitOf(platform::AdId ad) const {
  auto it = units_.find(ad);
  return it == units_.end() ? std::string() : it->second;
}

void RecordingAdNetwork::Initialize(std::string_view applicationId) { inner_->Initialize(applicationId); }
void RecordingAdNetwork::SetMediationConsent(bool consent) { inner_->SetMediationConsent(consent); }
void RecordingAdNetwork::SetListener(platform::IAdNetworkListener* listener) { inner_->SetListener(listener); }

platform::AdId RecordingAdNetwork::CreateBanner(std::string_view adUnitId, platform::AdSize size,
                                                platform::AdPosition position) {
  platform::AdId id = inner_->CreateBanner(adUnitId, size, position);
  // Later calls carry only the handle, so the unit is remembered here for their records.
  units_[id] = std::string(adUnitId);
  return id;
}
void RecordingAdNetwork::LoadBanner(platform::AdId banner, const platform::AdRequest& request) {
  inner_->LoadBanner(banner, request);
  recorder_.OnNetwork(NetworkRecord{false, platform::AdFormat::Banner, UnitOf(banner), request});
}
void RecordingAdNetwork::ShowBanner(platform::AdId banner) {
  inner_->ShowBanner(banner);
  recorder_.OnNetwork(NetworkRecord{true, platform::AdFormat::Banner, UnitOf(banner), {}});
}
void RecordingAdNetwork::HideBanner(platform::AdId banner) { inner_->HideBanner(banner); }

platform::AdId RecordingAdNetwork::CreateInterstitial(std::string_view adUnitId) {
  platform::AdId id = inner_->CreateInterstitial(adUnitId);
  units_[id] = std::string(adUnitId);
  return id;
}
void RecordingAdNetwork::LoadInterstitial(platform::AdId interstitial, const platform::AdRequest& request) {
  inner_->LoadInterstitial(interstitial, request);
  recorder_.OnNetwork(NetworkRecord{false, platform::AdFormat::Interstitial, UnitOf(interstitial), request});
}
bool RecordingAdNetwork::IsInterstitialLoaded(platform::AdId interstitial) const {
  return inner_->IsInterstitialLoaded(interstitial);
}
void RecordingAdNetwork::ShowInterstitial(platform::AdId interstitial) {
  // Asked before showing, because the show may use up the loaded ad. A show with nothing loaded is
  // still forwarded but not recorded.
  bool loaded = inner_->IsInterstitialLoaded(interstitial);
  inner_->ShowInterstitial(interstitial);
  if (loaded) recorder_.OnNetwork(NetworkRecord{true, platform::AdFormat::Interstitial, UnitOf(interstitial), {}});
}
void RecordingAdNetwork::DestroyInterstitial(platform::AdId interstitial) { inner_->DestroyInterstitial(interstitial); }

platform::AdId RecordingAdNetwork::PrepareRewardedVideo() { return inner_->PrepareRewardedVideo(); }
void RecordingAdNetwork::LoadRewardedVideo(platform::AdId channel, const platform::AdRequest& request,
                                           std::string_view adUnitId) {
  inner_->LoadRewardedVideo(channel, request, adUnitId);
  // The rewarded unit arrives with the load and not at creation, so only the latest one is kept,
  // whatever the channel.
  rewardedUnit_ = std::string(adUnitId);
  recorder_.OnNetwork(NetworkRecord{false, platform::AdFormat::RewardedVideo, rewardedUnit_, request});
}
bool RecordingAdNetwork::IsRewardedVideoLoaded(platform::AdId channel) const {
  return inner_->IsRewardedVideoLoaded(channel);
}
void RecordingAdNetwork::ShowRewardedVideo(platform::AdId channel) {
  bool loaded = inner_->IsRewardedVideoLoaded(channel);
  bool closeEarly = inner_->settings.closeEarly;
  // closeEarlyNext applies to one show. It is spent only if a video is loaded, so a show with
  // nothing ready leaves it set for the next attempt.
  if (loaded && closeEarlyNext) {
    inner_->settings.closeEarly = true;
    closeEarlyNext = false;
  }
  inner_->ShowRewardedVideo(channel);
  // Puts back the setting from before the call, so the forced early close does not carry over to
  // later videos.
  inner_->settings.closeEarly = closeEarly;
  if (loaded) recorder_.OnNetwork(NetworkRecord{true, platform::AdFormat::RewardedVideo, rewardedUnit_, {}});
}

}  // namespace robo::script
