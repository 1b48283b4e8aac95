/*
 * Runs a parsed script against a simulated game world and turns its checks into a pass and fail
 * count and an exit status. Set-up commands only fill State; Boot builds a store, a world and
 * simulated services from it, and puts recording decorators between the game and most of them.
 * Other commands step frames, or press and call inside a frame, while the recorder collects
 * events. Expect then compares live scene values, or searches recorded events from a cursor kept
 * for that kind. EndWorld saves the calendar and drops the world, so a relaunch continues from the
 * last saved state.
 */
#include "game/script/Runner.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "ads/MediationSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/presentation/Audio.h"
#include "platform/presentation/Input.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/UI.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "platform/services/Calendar.h"
#include "platform/services/RemoteConfig.h"
#include "platform/storage/FilePreferences.h"

namespace robo::script {

namespace {

// Absorbs float rounding when a float from the game meets a decimal from the script: 0.1f widened
// to double is about 1.5e-9 away from 0.1, so an exact comparison would fail.
constexpr double kFloatTolerance = 1e-4;
constexpr double kPositionTolerance = 1e-3;

// Prints whole values without a fraction, so 3.0 gives "3" and 0.5 gives "0.5". The 1e15 bound
// keeps the cast to a 64-bit integer in range and sends infinity to the general format. A float
// argument is widened first, so 0.1f prints as 0.10000000149011612.
std::string Number(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(v));
  return fmt::format("{}", v);
}

// Uses the JSON writer for quoting, so quotes, backslashes and line breaks inside the text come
// out escaped and a report entry stays on one line.
std::string Quote(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// Converts a script value to the argument type a handler takes. An integer that does not fit in
// int is passed as a float instead of being truncated, at the cost of float precision.
platform::HandlerArg ToArg(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Int:
      if (v.i >= std::numeric_limits<int>::min() && v.i <= std::numeric_limits<int>::max()) return static_cast<int>(v.i);
      return static_cast<float>(v.i);
    case Value::Kind::Float: return static_cast<float>(v.f);
    case Value::Kind::Bool: return v.b;
    default: return v.s;
  }
}

// The empty result stands for a handler bound without an argument.
std::string ArgText(const platform::HandlerArg& a) {
  if (std::holds_alternative<int>(a)) return fmt::format("{}", std::get<int>(a));
  if (std::holds_alternative<float>(a)) return Number(std::get<float>(a));
  if (std::holds_alternative<bool>(a)) return std::get<bool>(a) ? "true" : "false";
  if (std::holds_alternative<std::string>(a)) return Quote(std::get<std::string>(a));
  return "";
}

// The script's type does not have to equal the bound type for numbers: a wanted 2.0 matches a
// bound int 2 exactly, and a wanted 2 matches a bound float within the tolerance. Booleans and
// strings need the same type. A binding that has no argument matches no wanted value.
bool ArgMatches(const platform::HandlerArg& bound, const Value& wanted) {
  switch (wanted.kind) {
    case Value::Kind::Int:
    case Value::Kind::Float: {
      double w = wanted.AsDouble();
      if (auto* i = std::get_if<int>(&bound)) return *i == w;
      if (auto* f = std::get_if<float>(&bound)) return std::fabs(*f - w) <= kFloatTolerance;
      return false;
    }
    case Value::Kind::Bool:
      if (auto* b = std::get_if<bool>(&bound)) return *b == wanted.b;
      return false;
    default:
      if (auto* s = std::get_if<std::string>(&bound)) return *s == wanted.s;
      return false;
  }
}

// An ad unit named by id or by the name of its setting.
std::string UnitId(const Value& v) {
  // The map holds pointers to the settings, not copies, so a lookup gives the setting's value at
  // the time of the check even though the map is built once.
  static const std::map<std::string_view, const std::string*> kSettings{
      {"applicationId", &MediationSettings::applicationId},
      {"bannerAdUnitId", &MediationSettings::bannerAdUnitId},
      {"bigBannerAdUnitId", &MediationSettings::bigBannerAdUnitId},
      {"rectangleAdUnitId", &MediationSettings::rectangleAdUnitId},
      {"interOnModeSelection", &MediationSettings::interOnModeSelection},
      {"interOnSelectionAdUnitId", &MediationSettings::interOnSelectionAdUnitId},
      {"interOnGpEndAdUnitId", &MediationSettings::interOnGpEndAdUnitId},
      {"interOnPauseAdUnitId", &MediationSettings::interOnPauseAdUnitId},
      {"rewardedAdUnitId", &MediationSettings::rewardedAdUnitId},
      {"ExtraBigbannerLeftAdUnitId", &MediationSettings::ExtraBigbannerLeftAdUnitId},
      {"ExtraBigbannerRightAdUnitId", &MediationSettings::ExtraBigbannerRightAdUnitId},
  };
  // Quoting the word in the script skips the lookup, so a quoted "bannerAdUnitId" means that
  // literal text. An unquoted word that names no setting is also used as it stands.
  std::string text = v.Text();
  if (!v.quoted)
    if (auto it = kSettings.find(text); it != kSettings.end()) return *it->second;
  return text;
}

// Tests for a subset: the request may carry more than the command asks for, and a command with no
// keywords and no extras matches any request. Extras must have the same key and the same value
// text.
bool RequestHas(const platform::AdRequest& r, const Command& c) {
  for (const auto& k : c.keywords) {
    bool found = false;
    for (const auto& have : r.keywords) found = found || have == k;
    if (!found) return false;
  }
  for (const auto& [k, v] : c.extras) {
    auto it = r.extras.find(k);
    if (it == r.extras.end() || it->second != v.Text()) return false;
  }
  return true;
}

// Each entry starts with a space, so the result can be appended straight to other text, and an
// empty request gives an empty string.
std::string RequestText(const platform::AdRequest& r) {
  std::string out;
  for (const auto& k : r.keywords) out += " keyword " + k;
  for (const auto& [k, v] : r.extras) out += " extra " + k + " " + v;
  return out;
}

// Lets a check name either the component itself or something on the same object. With T as Button,
// a target that is already a Button is returned as is; another component or the object itself
// leads to the Button beside it.
template <class T>
T* ComponentOn(platform::Object* o) {
  if (auto* t = dynamic_cast<T*>(o)) return t;
  if (auto* g = ObjectOf(o)) return g->GetComponent<T>();
  return nullptr;
}

}  // namespace

// Everything that has to outlive a single world. The recorder is declared ahead of the store,
// network and world because members are destroyed in reverse order, and the decorators among them
// hold a reference to it.
struct Runner::State {
  // Set-up.
  std::uint64_t seed = 1;
  int fps = 60;
  std::map<std::string, std::int32_t, std::less<>> prefs;  // the store as last saved
  platform::RemoteValues remote{{"ShowAdsAndroid", true}, {"ShowAdsIOS", false}, {"GameEasy", false}};
  // One of "ok", "throttled" or "failed"; any other word makes Boot set up a fetch whose status is
  // still pending.
  std::string fetch = "ok";
  // Left empty, these keep the simulated network's own settings.
  std::optional<double> fill, latency, video;
  // Holds the request until a network exists; Boot hands it to the new network and clears it, so
  // it applies to one launch.
  bool closeEarlyNext = false;
  std::optional<std::int64_t> date;  // days since 1970-01-01, set before boot
  std::int64_t dateShift = 0;        // days moved before boot
  // Not owned: the world's services keep the calendar alive. It is null outside a launch, which is
  // how the date commands tell whether to move a running calendar or store a starting date.
  platform::SimulatedCalendar* calendar = nullptr;
  std::optional<std::int64_t> clockSeconds;  // the calendar when the last launch ended
  // Set by the first launch on a preferences file, so that later launches read what the game saved
  // and are not overwritten with the script's initial values.
  bool filePrefsSeeded = false;

  // The launch.
  Recorder recorder;
  std::shared_ptr<platform::IPreferences> store;
  std::shared_ptr<RecordingPreferences> recordingPrefs;
  std::shared_ptr<RecordingAdNetwork> network;
  std::unique_ptr<platform::World> world;
  int launches = 0;

  // Check windows: the first event not yet consumed, per kind.
  std::size_t logAt = 0, soundAt = 0, adAt = 0, networkAt = 0, analyticsAt = 0;
  // Points into the script's command list, which must stay alive while the script executes. Dump
  // takes its position from here.
  const Command* current = nullptr;

  explicit State(std::ostream* trace) : recorder(trace) {}
};

// The default start loads the scene with build index 0; a binding overrides this when its game
// starts differently.
void GameBinding::Boot(platform::World& world) { world.LoadScene(0); }

const FieldRegistry& GameBinding::Fields() const {
  // Static because a reference is returned; a local registry would be gone by the time the caller
  // reads it.
  static const FieldRegistry none;
  return none;
}

// The trace is read from options_, since the parameter has already been moved from. This relies on
// options_ being declared before s_ in the class, because members are initialised in declaration
// order.
Runner::Runner(GameBinding& binding, RunOptions options, std::ostream& out)
    : binding_(binding), options_(std::move(options)), out_(out), s_(std::make_unique<State>(options_.trace)) {}

// Covers a runner destroyed without Run finishing; after a normal run EndWorld finds no world and
// returns at once.
Runner::~Runner() { EndWorld(); }

platform::World* Runner::world() const { return s_->world.get(); }

// Failed checks give 1 and a clean run gives 0. A run that was stopped returns status_ instead,
// whatever the counts are, so a game that could not start is told apart from a failed check. The
// summary line is written in all three cases.
int Runner::Run(const Script& script) {
  Execute(script.commands);
  EndWorld();
  out_ << fmt::format("{} passed, {} failed\n", passed_, failed_);
  if (stopped_) return status_;
  return failed_ > 0 ? 1 : 0;
}

// Repeats are unrolled here by recursion: a count of 3 around two plain commands gives six calls
// of ExecuteOne. The stop flag is tested inside the loop too, so a failed boot ends nested repeats
// at once.
void Runner::Execute(const std::vector<Command>& commands) {
  for (const Command& c : commands) {
    if (stopped_) return;
    if (c.op == Op::Repeat) {
      for (std::int64_t i = 0; i < c.count && !stopped_; ++i) Execute(c.body);
      continue;
    }
    s_->current = &c;
    ExecuteOne(c);
  }
}

// Settings such as the seed, fill rate and remote values are stored and take effect at the next
// Boot. The frame rate is read at each step, so a change to it applies from the next wait on.
void Runner::ExecuteOne(const Command& c) {
  State& s = *s_;
  switch (c.op) {
    case Op::Seed: s.seed = static_cast<std::uint64_t>(c.value->i); break;
    case Op::Fps: s.fps = static_cast<int>(c.value->i); break;
    // Changes the starting values for a launch, not the running store. On an in-memory store, the
    // next successful save replaces this whole map with what the game saved.
    case Op::Pref: s.prefs[c.word] = static_cast<std::int32_t>(c.value->AsDouble()); break;
    case Op::Remote: s.remote[c.word] = c.value->b; break;
    case Op::RemoteFetch: s.fetch = c.word; break;
    case Op::AdsFill: s.fill = c.value->AsDouble(); break;
    case Op::AdsLatency: s.latency = c.value->AsDouble(); break;
    case Op::AdsVideo: s.video = c.value->AsDouble(); break;
    case Op::AdsCloseEarly:
      if (s.network)
        s.network->closeEarlyNext = true;
      else
        s.closeEarlyNext = true;
      break;
    case Op::Date: {
      platform::CalendarDate date{static_cast<int>(c.values[0].i), static_cast<int>(c.values[1].i),
                                  static_cast<int>(c.values[2].i)};
      // An absolute date before boot discards shifts given earlier, while later shifts add to it:
      // 10 March followed by shifts of 2 and -1 boots on 11 March.
      if (s.calendar) s.calendar->SetDate(date);
      else s.date = platform::DaysFromCivil(date), s.dateShift = 0;
      break;
    }
    case Op::DateShift:
      if (s.calendar) s.calendar->AddDays(static_cast<int>(c.value->i));
      else s.dateShift += c.value->i;
      break;
    case Op::Boot: Boot(c); break;
    case Op::Relaunch:
      // The old world has to end first, because this is where the calendar reading that Boot picks
      // up is stored.
      EndWorld();
      Boot(c);
      break;
    case Op::Wait: {
      // Rounds up so that at least the requested time passes: 0.51 s at 60 fps is 30.6, hence 31
      // frames. The small subtraction stops rounding noise just above a whole number, such as
      // 30.0000000001, from costing an extra frame.
      double frames = std::ceil(c.value->AsDouble() * s.fps - 1e-6);
      StepFrames(static_cast<std::int64_t>(std::max(0.0, frames)));
      break;
    }
    case Op::Frames: StepFrames(c.value->i); break;
    case Op::Press: Press(c); break;
    case Op::Call: Call(c); break;
    case Op::Input: {
      if (!s.world) return;
      platform::Input& input = platform::Input::Of(*s.world);
      // A name that is a known key code drives the key; any other name is taken as a named button.
      // Words other than "down" and "up" mean a tap.
      auto key = platform::KeyCodeFromName(c.word2);
      if (c.word == "down") key ? input.PressKey(*key) : input.PressButton(c.word2);
      else if (c.word == "up") key ? input.ReleaseKey(*key) : input.ReleaseButton(c.word2);
      else key ? input.TapKey(*key) : input.TapButton(c.word2);
      break;
    }
    case Op::Axis:
      if (s.world) platform::Input::Of(*s.world).SetAxis(c.word2, static_cast<float>(c.value->AsDouble()));
      break;
    case Op::Dump: Dump(); break;
    case Op::Expect: Expect(c); break;
    // Never reached from Execute, which expands repeats itself; the case keeps the switch
    // complete.
    case Op::Repeat: break;
  }
}

// Builds one launch. The order matters: the store must exist before the world that takes it, the
// recorder attaches before anything can be recorded, and all services are in place before the
// binding installs the game and starts it.
void Runner::Boot(const Command& c) {
  State& s = *s_;
  ++s.launches;
  // A seed given in the run options wins over the script's seed command.
  if (options_.seed) s.seed = *options_.seed;
  if (options_.prefsFile.empty()) {
    auto memory = std::make_shared<platform::MemoryPreferences>();
    for (const auto& [k, v] : s.prefs) memory->SetInt(k, v);
    // Filling and saving happen on the bare store, before the recording decorator wraps it, so
    // these initial values do not show up as writes made by the game.
    memory->Save();
    s.store = memory;
  } else {
    s.store = std::make_shared<platform::FilePreferences>(options_.prefsFile);
    if (!s.filePrefsSeeded && !s.prefs.empty()) {
      for (const auto& [k, v] : s.prefs) s.store->SetInt(k, v);
      s.store->Save();
    }
    s.filePrefsSeeded = true;
  }
  s.recordingPrefs = std::make_shared<RecordingPreferences>(s.store, s.recorder);
  if (auto* memory = dynamic_cast<platform::MemoryPreferences*>(s.store.get())) {
    // Copies the store back after each successful save, so values written but not saved before a
    // relaunch are lost, as on a real device. The raw pointer stays valid because the decorator
    // that owns this callback also shares ownership of the store. A file store needs no copy.
    s.recordingPrefs->onSaved = [&s, memory] {
      s.prefs.clear();
      for (const auto& [k, v] : memory->values()) s.prefs[k] = v;
    };
  }

  platform::WorldOptions options;
  options.seed = s.seed;
  options.preferences = s.recordingPrefs;
  s.world = std::make_unique<platform::World>(options);
  platform::World& w = *s.world;
  s.recorder.Attach(w);
  // The name follows the launch count, so the first start is traced as "boot" even when the script
  // used the relaunch command.
  s.recorder.Emit(s.launches == 1 ? "boot" : "relaunch", {{"seed", s.seed}, {"fps", s.fps}});

  // Takes one number from the world's own random generator, so the ad network follows the run's
  // seed. Moving, repeating or skipping this draw shifts the sequence the game sees afterwards and
  // changes runs with the same seed.
  auto sim = std::make_shared<platform::SimulatedAdNetwork>(w, w.random().NextU64());
  if (s.fill) sim->settings.fillRate = static_cast<float>(*s.fill);
  if (s.latency) sim->settings.latency = static_cast<float>(*s.latency);
  if (s.video) sim->settings.videoLength = static_cast<float>(*s.video);
  s.network = std::make_shared<RecordingAdNetwork>(sim, s.recorder);
  s.network->closeEarlyNext = s.closeEarlyNext;
  s.closeEarlyNext = false;
  w.services().Set<platform::IAdNetwork>(s.network);

  auto remote = std::make_shared<platform::SimulatedRemoteConfig>(w);
  remote->settings.serverValues = s.remote;
  if (s.fetch == "ok") {
    remote->settings.fetchOutcome = platform::FetchOutcome::Completed;
    remote->settings.fetchStatus = platform::LastFetchStatus::Success;
  } else if (s.fetch == "throttled") {
    remote->settings.fetchOutcome = platform::FetchOutcome::Faulted;
    remote->settings.fetchStatus = platform::LastFetchStatus::Failure;
    remote->settings.failureReason = platform::FetchFailureReason::Throttled;
  } else if (s.fetch == "failed") {
    remote->settings.fetchOutcome = platform::FetchOutcome::Faulted;
    remote->settings.fetchStatus = platform::LastFetchStatus::Failure;
    remote->settings.failureReason = platform::FetchFailureReason::Error;
  } else {
    // The fetch completes but its status stays pending, which lets a script exercise the game's
    // handling of a fetch with no final result.
    remote->settings.fetchOutcome = platform::FetchOutcome::Completed;
    remote->settings.fetchStatus = platform::LastFetchStatus::Pending;
  }
  w.services().Set<platform::IRemoteConfig>(remote);
  w.services().Set<platform::IAudioOutput>(std::make_shared<RecordingAudioOutput>(s.recorder));

  auto calendar = std::make_shared<platform::SimulatedCalendar>(w);
  // A calendar reading from an earlier launch takes priority over the script's starting date, so
  // time does not jump back to the set-up date on relaunch.
  if (s.clockSeconds) {
    calendar->SetNow(*s.clockSeconds);
  } else {
    if (s.date) calendar->SetDate(platform::CivilFromDays(*s.date));
    if (s.dateShift) calendar->AddDays(static_cast<int>(s.dateShift));
  }
  s.calendar = calendar.get();
  w.services().Set<platform::ICalendar>(calendar);

  auto analytics = std::make_shared<platform::RecordingAnalytics>();
  // Parameters are turned into text here, so checks compare them as text: both the integer 5 and
  // the double 5.0 become "5".
  analytics->onEvent = [&s](const platform::AnalyticsEvent& e) {
    AnalyticsRecord record{e.name, {}};
    for (const auto& p : e.parameters) {
      std::string v;
      if (auto* i = std::get_if<std::int64_t>(&p.value)) v = fmt::format("{}", *i);
      else if (auto* d = std::get_if<double>(&p.value)) v = Number(*d);
      else v = std::get<std::string>(p.value);
      record.params.emplace_back(p.name, std::move(v));
    }
    s.recorder.OnAnalytics(std::move(record));
  };
  w.services().Set<platform::IAnalytics>(analytics);

  std::string error;
  // The run stops with status 2, since no later command makes sense without a game. The world
  // built so far is left for EndWorld to release.
  if (!binding_.Install(w, s.recorder, &error)) {
    out_ << fmt::format("{}: cannot start the game: {}\n", c.pos.ToString(), error);
    stopped_ = true;
    status_ = 2;
    return;
  }
  binding_.Boot(w);
  // Takes in the state right after the start, before the first frame has been stepped.
  s.recorder.Poll();
}

// Does nothing without a world, so it may be called twice. The recorder detaches while the world
// still exists, and the calendar is read before the world goes, because the world's services own
// it. The stores are released after the world that uses them.
void Runner::EndWorld() {
  State& s = *s_;
  if (!s.world) return;
  s.recorder.Detach();
  s.network.reset();
  if (s.calendar) s.clockSeconds = s.calendar->Now();
  s.calendar = nullptr;
  s.world.reset();
  s.recordingPrefs.reset();
  s.store.reset();
}

// Steps with a fixed time of 1/fps per frame, independent of the real clock, so a script gives the
// same timing on any machine. Zero or negative counts are ignored.
void Runner::StepFrames(std::int64_t frames) {
  if (!s_->world || frames <= 0) return;
  s_->world->StepFrames(static_cast<int>(frames), 1.0f / static_cast<float>(s_->fps));
}

// Counts checks only: a press or call that succeeds adds nothing here, but one that fails does
// count as a failure.
void Runner::Pass() { ++passed_; }

// Reports and carries on; a failed check does not stop the script, so one run can list several
// failures.
void Runner::Fail(const Command& c, const std::string& what) {
  ++failed_;
  out_ << fmt::format("{}: {}\n", c.pos.ToString(), what);
}

// --- press and call -----------------------------------------------------------

void Runner::ActInNextFrame(const Command& c, platform::FramePhase phase, const std::function<void()>& act,
                            const std::string& failure) {
  // The action runs inside the frame, in the phase given, so the game sees it at the point where
  // such input or calls would arrive. The flag limits it to one run while the hook is installed.
  int hook = s_->world->AddFrameHook(phase, [&, done = false]() mutable {
    if (done) return;
    done = true;
    act();
  });
  StepFrames(1);
  // The hook refers to this function's locals and parameters, so it must be removed before
  // returning; a later frame would otherwise use dead references.
  if (s_->world) s_->world->RemoveFrameHook(hook);
  // The text is a reference to the caller's message, empty when passed in and filled by the action
  // during the frame. Passing a copy would lose the failure.
  if (!failure.empty()) Fail(c, failure);
}

void Runner::Press(const Command& c) {
  platform::World& w = *s_->world;
  const Target& t = *c.target;
  std::string message;
  // The search runs within the frame, so it judges buttons by their state at that moment. A button
  // counts once however many of its bindings match, and is then sorted into usable or unusable.
  auto act = [&] {
    std::vector<platform::Button*> live;
    std::vector<platform::Button*> unusable;
    for (platform::GameObject* o : w.AllObjects()) {
      for (platform::Component* comp : o->components()) {
        auto* b = dynamic_cast<platform::Button*>(comp);
        if (!b) continue;
        bool bound = false;
        for (const auto& binding : b->onClick) {
          if (!binding.target || binding.target->TypeName() != t.component || binding.handler != t.member) continue;
          if (c.value && !ArgMatches(binding.arg, *c.value)) continue;
          bound = true;
        }
        if (!bound) continue;
        (b->isActiveAndEnabled() && b->interactable && !platform::InputBlocker::Covering(*b) ? live : unusable)
            .push_back(b);
      }
    }
    std::string wanted = t.Text() + (c.value ? " " + c.value->Text() : "");
    // Exactly one usable button must match. With two or more the press is refused and not given to
    // the first found, because the script would then depend on object order.
    if (live.size() == 1) {
      live.front()->Click();
      return;
    }
    if (live.empty()) {
      message = fmt::format("press {}: no active, interactable button is bound to it", wanted);
      if (!unusable.empty()) {
        // Explains the first unusable candidate only. Inactivity is tested first because an
        // inactive button also fails the active-and-enabled test and would otherwise be reported
        // as disabled.
        auto* b = unusable.front();
        const platform::InputBlocker* cover = platform::InputBlocker::Covering(*b);
        message += fmt::format(" ({} is {})", PathOf(b),
                               !b->gameObject().activeInHierarchy() ? "inactive"
                               : !b->interactable                   ? "not interactable"
                               : !b->isActiveAndEnabled()           ? "disabled"
                               : cover ? "covered by " + PathOf(cover) : "disabled");
      }
    } else {
      message = fmt::format("press {}: {} active, interactable buttons are bound to it ({} and {})", wanted,
                            live.size(), PathOf(live[0]), PathOf(live[1]));
    }
  };
  ActInNextFrame(c, platform::FramePhase::Input, act, message);
}

void Runner::Call(const Command& c) {
  platform::World& w = *s_->world;
  const Target& t = *c.target;
  std::string message;
  auto act = [&] {
    std::vector<platform::Component*> live;
    for (platform::GameObject* o : w.AllObjects())
      for (platform::Component* comp : o->components())
        if (comp->TypeName() == t.component && comp->isActiveAndEnabled()) live.push_back(comp);
    // As with presses, the target must be unambiguous: none or several live components of that
    // type is a failure that names what was found.
    if (live.size() != 1) {
      message = live.empty() ? fmt::format("call {}: no active and enabled {} component", t.Text(), t.component)
                             : fmt::format("call {}: {} active and enabled {} components ({} and {})", t.Text(),
                                           live.size(), t.component, PathOf(live[0]), PathOf(live[1]));
      return;
    }
    platform::Component& target = *live.front();
    const platform::HandlerTable* table = target.Handlers();
    if (!table || !table->Find(t.member)) {
      std::string names;
      if (table)
        for (auto n : table->Names()) names += (names.empty() ? "" : ", ") + std::string(n);
      message = fmt::format("call {}: {} has no public operation {} (it has: {})", t.Text(), t.component, t.member,
                            names.empty() ? "none" : names);
      return;
    }
    platform::HandlerArg arg = c.value ? ToArg(*c.value) : platform::HandlerArg{};
    // Without a value in the script an empty argument is passed. The handler itself decides
    // whether the argument fits and returns false if it does not.
    if (!table->Find(t.member)->call(target, arg))
      message = fmt::format("call {}: the argument {} does not fit the operation", t.Text(),
                            c.value ? c.value->Text() : "(none)");
  };
  // Calls run in the update phase, whereas presses run in the input phase.
  ActInNextFrame(c, platform::FramePhase::Update, act, message);
}

// --- checks -------------------------------------------------------------------

void Runner::Expect(const Command& c) {
  State& s = *s_;
  platform::World& w = *s.world;
  std::string head = fmt::format("expect {}{}", c.negated ? "no " : "", ToString(c.check));
  // Reports the outcome with the prefix as it stands at that moment; the lookups below extend the
  // prefix with the target's name before anything is reported.
  auto result = [&](bool ok, const std::string& expected, const std::string& found) {
    if (ok)
      Pass();
    else
      Fail(c, fmt::format("{}: expected {}, found {}", head, expected, found));
  };

  // The object or value a target names; false with a failure reported.
  auto resolve = [&](FieldValue& out) -> bool {
    const Target& t = *c.target;
    head += " " + t.Text();
    if (!t.path.empty()) {
      // If several objects share the path, the first in the world's order is used.
      for (platform::GameObject* o : w.AllObjects())
        if (PathOf(o) == t.path) {
          out = FieldValue::Obj(o);
          return true;
        }
      Fail(c, fmt::format("{}: no object at {}", head, t.path));
      return false;
    }
    std::string error;
    platform::Component* comp = FindComponent(w, t.component, &error);
    if (!comp) {
      Fail(c, fmt::format("{}: {}", head, error));
      return false;
    }
    auto value = ReadField(binding_.Fields(), *comp, t.member);
    if (!value) {
      std::string known;
      for (const auto& n : ReadableFields(binding_.Fields(), *comp)) known += (known.empty() ? "" : ", ") + n;
      Fail(c, fmt::format("{}: {} has no readable field {} (readable: {})", head, t.component, t.member,
                          known.empty() ? "none" : known));
      return false;
    }
    out = std::move(*value);
    if (t.index) {
      if (out.kind != FieldValue::Kind::List) {
        Fail(c, fmt::format("{}: {}.{} is not a list", head, t.component, t.member));
        return false;
      }
      // The cast turns a negative index into a very large number, so it is rejected by the same
      // test: in a list of three, indexes 0 to 2 pass.
      if (static_cast<std::size_t>(*t.index) >= out.list.size()) {
        Fail(c, fmt::format("{}: the list has {} entries", head, out.list.size()));
        return false;
      }
      out = FieldValue::Obj(out.list[static_cast<std::size_t>(*t.index)]);
    }
    return true;
  };
  // Narrows the resolved value to an object that exists, so the checks using it can dereference
  // the result without testing for null.
  auto object = [&](platform::Object*& out) -> bool {
    FieldValue v;
    if (!resolve(v)) return false;
    if (v.kind != FieldValue::Kind::Object) {
      Fail(c, fmt::format("{}: the field holds {}, not an object", head, v.Text()));
      return false;
    }
    if (!v.object) {
      Fail(c, fmt::format("{}: the field refers to no object", head));
      return false;
    }
    out = v.object;
    return true;
  };

  switch (c.check) {
    case Check::Scene: {
      const std::string& name = w.activeScene().name;
      head += " " + c.word2;
      if (c.negated)
        result(name != c.word2, "another scene", Quote(name));
      else
        result(name == c.word2, Quote(c.word2), Quote(name));
      return;
    }
    case Check::BuildIndex:
      result(w.activeScene().buildIndex == c.value->i, c.value->Text(), fmt::format("{}", w.activeScene().buildIndex));
      return;
    case Check::Pref: {
      head += " " + c.word;
      bool has = w.prefs().HasKey(c.word);
      std::string found = has ? fmt::format("{}", w.prefs().GetInt(c.word, 0)) : "absent";
      if (c.absent)
        result(!has, "absent", found);
      else
        result(has && w.prefs().GetInt(c.word, 0) == c.value->AsDouble(), c.value->Text(), found);
      return;
    }
    case Check::TimeScale:
      result(std::fabs(w.time().timeScale - c.value->AsDouble()) <= kFloatTolerance, c.value->Text(),
             Number(w.time().timeScale));
      return;
    case Check::Field: {
      FieldValue v;
      if (!resolve(v)) return;
      const Value& e = *c.value;
      bool ok = false;
      // The field's own type decides how the expected value is read. Numbers match across int and
      // float within the tolerance, an object is compared by its path with "none" for a null
      // reference, and kinds not listed, such as a list, never match.
      switch (v.kind) {
        case FieldValue::Kind::Int:
          ok = e.IsNumber() && std::fabs(static_cast<double>(v.i) - e.AsDouble()) <= kFloatTolerance;
          break;
        case FieldValue::Kind::Float: ok = e.IsNumber() && std::fabs(v.f - e.AsDouble()) <= kFloatTolerance; break;
        case FieldValue::Kind::Bool: ok = e.kind == Value::Kind::Bool && e.b == v.b; break;
        case FieldValue::Kind::String: ok = e.Text() == v.s; break;
        case FieldValue::Kind::Object: ok = e.Text() == (v.object ? PathOf(v.object) : "none"); break;
        default: ok = false;
      }
      result(ok, e.kind == Value::Kind::String ? Quote(e.s) : e.Text(), v.Text());
      return;
    }
    case Check::Active: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      // Looks at the object's own flag, so an object switched on under an inactive parent still
      // counts as active.
      bool active = ObjectOf(o)->activeSelf();
      result(active == c.value->b, c.value->b ? "active" : "inactive", active ? "active" : "inactive");
      return;
    }
    case Check::Text: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      auto* text = ComponentOn<platform::Text>(o);
      if (!text) { Fail(c, fmt::format("{}: {} has no text label", head, PathOf(o))); return; }
      result(text->text == c.value->Text(), Quote(c.value->Text()), Quote(text->text));
      return;
    }
    case Check::Fill: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      auto* image = ComponentOn<platform::Image>(o);
      if (!image) { Fail(c, fmt::format("{}: {} has no fill image", head, PathOf(o))); return; }
      result(std::fabs(image->fillAmount() - c.value->AsDouble()) <= kFloatTolerance, c.value->Text(),
             Number(image->fillAmount()));
      return;
    }
    case Check::Position: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      platform::Vector3 p = ObjectOf(o)->transform().position();
      double x = c.values[0].AsDouble(), y = c.values[1].AsDouble(), z = c.values[2].AsDouble();
      // The tolerance applies to each axis separately: 1.0005 matches 1, and 1.002 does not.
      bool ok = std::fabs(p.x - x) <= kPositionTolerance && std::fabs(p.y - y) <= kPositionTolerance &&
                std::fabs(p.z - z) <= kPositionTolerance;
      result(ok, fmt::format("({}, {}, {})", Number(x), Number(y), Number(z)), FieldValue::Vec(p).Text());
      return;
    }
    case Check::Interactable: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      auto* button = ComponentOn<platform::Button>(o);
      if (!button) { Fail(c, fmt::format("{}: {} has no button", head, PathOf(o))); return; }
      result(button->interactable == c.value->b, c.value->b ? "interactable" : "not interactable",
             button->interactable ? "interactable" : "not interactable");
      return;
    }
    case Check::Enabled: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      auto* comp = dynamic_cast<platform::Component*>(o);
      if (!comp) { Fail(c, fmt::format("{}: {} is an object, not a component", head, PathOf(o))); return; }
      result(comp->enabled() == c.value->b, c.value->b ? "enabled" : "disabled", comp->enabled() ? "enabled" : "disabled");
      return;
    }
    case Check::Playing: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      bool playing = false;
      // The named component is used if it can play. Otherwise its object and children are
      // searched, particle effects first, so an idle particle effect there decides the answer even
      // when an audio source is playing.
      if (auto* ps = dynamic_cast<platform::ParticleSystem*>(o)) {
        playing = ps->isPlaying();
      } else if (auto* as = dynamic_cast<platform::AudioSource*>(o)) {
        playing = as->isPlaying();
      } else if (auto* g = ObjectOf(o); auto* ps2 = g->GetComponentInChildren<platform::ParticleSystem>(true)) {
        playing = ps2->isPlaying();
      } else if (auto* as2 = g->GetComponentInChildren<platform::AudioSource>(true)) {
        // The object found in the earlier condition is still in scope, because a name declared in
        // an if condition lives through its else branches.
        playing = as2->isPlaying();
      } else {
        Fail(c, fmt::format("{}: {} has no particle effect or audio source", head, PathOf(o)));
        return;
      }
      result(playing == c.value->b, c.value->b ? "playing" : "not playing", playing ? "playing" : "not playing");
      return;
    }
    case Check::TargetOf: {
      platform::Object* o = nullptr;
      if (!object(o)) return;
      bool has = false;
      platform::Object* target = nullptr;
      // Asks the named component first, then each component on the same object until one has a
      // target. The flag separates having no target field at all, which is a failure, from a
      // target that is null, which reads as "none".
      if (auto* comp = dynamic_cast<platform::Component*>(o)) target = TargetOf(binding_.Fields(), *comp, &has);
      if (!has)
        for (platform::Component* other : ObjectOf(o)->components())
          if (target = TargetOf(binding_.Fields(), *other, &has); has) break;
      if (!has) { Fail(c, fmt::format("{}: {} has no camera or minimap target", head, PathOf(o))); return; }
      std::string found = target ? PathOf(target) : "none";
      result(found == c.word2, c.word2, found);
      return;
    }
    case Check::Log:
    case Check::Sound:
    case Check::Ad:
    case Check::Network:
    case Check::Analytics: break;
  }

  // Windows: the first matching event from the kind's cursor.
  Recorder& r = s.recorder;
  // A match consumes all events up to and including it. With sounds a, b and c recorded, expecting
  // b moves the cursor to c, so expecting a afterwards fails; order in the script must follow
  // order in the game.
  std::size_t* cursor = nullptr;
  std::size_t size = 0;
  std::function<bool(std::size_t)> matches;
  std::function<std::string(std::size_t)> describe;
  std::string wanted;
  switch (c.check) {
    case Check::Log: {
      cursor = &s.logAt;
      size = r.logs.size();
      std::string text = c.value->Text();
      wanted = fmt::format("{} {}{}", c.word, c.prefix ? "prefix " : "", Quote(text));
      // The text is captured by value because it is local to this case, while the function runs
      // after the switch has ended. The unit captures below are copies for the same reason.
      matches = [&, text](std::size_t i) {
        const LogRecord& l = r.logs[i];
        if (LevelName(l.level) != c.word) return false;
        // A log line shorter than the prefix compares unequal, so it does not match.
        return c.prefix ? l.text.compare(0, text.size(), text) == 0 : l.text == text;
      };
      describe = [&](std::size_t i) { return fmt::format("{} {}", LevelName(r.logs[i].level), Quote(r.logs[i].text)); };
      break;
    }
    case Check::Sound:
      cursor = &s.soundAt;
      size = r.sounds.size();
      wanted = c.word2;
      matches = [&](std::size_t i) { return r.sounds[i].name == c.word2; };
      describe = [&](std::size_t i) { return r.sounds[i].name; };
      break;
    case Check::Ad: {
      cursor = &s.adAt;
      size = r.adCalls.size();
      // Without a unit in the script, a call for any unit matches.
      std::optional<std::string> unit = c.value ? std::optional(UnitId(*c.value)) : std::nullopt;
      // The command's extras are added separately because they are script values, not the strings
      // a request holds.
      wanted = c.word + (unit ? " " + *unit : "") + RequestText(platform::AdRequest{c.keywords, {}});
      for (const auto& [k, v] : c.extras) wanted += " extra " + k + " " + v.Text();
      matches = [&, unit](std::size_t i) {
        const AdCallRecord& a = r.adCalls[i];
        if (a.operation != c.word || (unit && a.unit != *unit)) return false;
        // A call that sent no request can match only when no keywords or extras are asked for.
        // Otherwise one single request must carry all of them; they may not be spread over
        // several.
        if (c.keywords.empty() && c.extras.empty()) return true;
        for (const auto& req : a.requests)
          if (RequestHas(req, c)) return true;
        return false;
      };
      describe = [&](std::size_t i) {
        const AdCallRecord& a = r.adCalls[i];
        std::string d = a.operation + (a.unit.empty() ? "" : " " + a.unit);
        // Drops the leading space of the request text. The minimum covers an empty request, which
        // prints as "[]".
        for (const auto& req : a.requests) d += " [" + RequestText(req).substr(std::min<std::size_t>(1, RequestText(req).size())) + "]";
        return d;
      };
      break;
    }
    case Check::Network: {
      cursor = &s.networkAt;
      size = r.network.size();
      std::optional<std::string> unit = c.value ? std::optional(UnitId(*c.value)) : std::nullopt;
      bool show = c.word == "show";
      wanted = c.word + " " + c.word2 + (unit ? " " + *unit : "") + RequestText(platform::AdRequest{c.keywords, {}});
      for (const auto& [k, v] : c.extras) wanted += " extra " + k + " " + v.Text();
      matches = [&, unit, show](std::size_t i) {
        const NetworkRecord& n = r.network[i];
        if (n.show != show || FormatName(n.format) != c.word2 || (unit && n.unit != *unit)) return false;
        // A show carries no request, so keywords and extras are not compared for it.
        return show || RequestHas(n.request, c);
      };
      describe = [&](std::size_t i) {
        const NetworkRecord& n = r.network[i];
        return fmt::format("{} {} {}{}", n.show ? "show" : "request", FormatName(n.format), n.unit,
                           n.show ? "" : RequestText(n.request));
      };
      break;
    }
    default: {
      cursor = &s.analyticsAt;
      size = r.analytics.size();
      wanted = c.word;
      // Names and values are parallel lists: the value at an index belongs to the name at the same
      // index.
      for (std::size_t i = 0; i < c.names.size(); ++i) wanted += " " + c.names[i] + "=" + c.values[i].Text();
      matches = [&](std::size_t i) {
        const AnalyticsRecord& a = r.analytics[i];
        if (a.name != c.word) return false;
        for (std::size_t p = 0; p < c.names.size(); ++p) {
          bool found = false;
          // Parameters may come in any order, and ones the script does not mention are ignored.
          for (const auto& [k, v] : a.params) found = found || (k == c.names[p] && v == c.values[p].Text());
          if (!found) return false;
        }
        return true;
      };
      describe = [&](std::size_t i) {
        const AnalyticsRecord& a = r.analytics[i];
        std::string d = a.name;
        for (const auto& [k, v] : a.params) d += " " + k + "=" + v;
        return d;
      };
      break;
    }
  }
  std::optional<std::size_t> hit;
  for (std::size_t i = *cursor; i < size && !hit; ++i)
    if (matches(i)) hit = i;
  // Describes what was there instead, limited to six events: with nine left, it lists six and ends
  // with "and 3 more".
  auto window = [&] {
    if (*cursor >= size) return std::string("nothing since the previous check");
    std::string list;
    std::size_t shown = 0;
    for (std::size_t i = *cursor; i < size && shown < 6; ++i, ++shown) list += (list.empty() ? "" : "; ") + describe(i);
    if (size - *cursor > shown) list += fmt::format("; and {} more", size - *cursor - shown);
    return list;
  };
  // A negated check leaves the cursor alone, so the same events can still be matched by the next
  // check.
  if (c.negated) {
    result(!hit, "no " + wanted, hit ? describe(*hit) : "");
    return;
  }
  if (hit) {
    *cursor = *hit + 1;
    Pass();
    return;
  }
  // A miss does not move the cursor either, so one failed check does not hide events from those
  // that follow.
  result(false, wanted, window());
}

// --- dump ---------------------------------------------------------------------

void Runner::Dump() {
  State& s = *s_;
  platform::World& w = *s.world;
  const Command& c = *s.current;
  // Splits microseconds into seconds and a six-digit fraction: 1000050 prints as 1.000050, where
  // the zero padding keeps it from reading as 1.50.
  platform::Micros us = w.time().realNow();
  out_ << fmt::format("--- dump at {} (frame {}, time {}.{:06d})\n", c.pos.ToString(), w.time().frameCount(),
                      us / 1000000, us % 1000000);
  out_ << fmt::format("scene: {} (build index {})\n", w.activeScene().name, w.activeScene().buildIndex);
  out_ << fmt::format("time scale: {}\n", Number(w.time().timeScale));
  std::map<std::string, std::int32_t, std::less<>> values;
  // Reads the store under the decorator, since listing all values is offered by the concrete store
  // types and not used through the interface. The sorted map gives the keys in a stable order.
  if (auto* m = dynamic_cast<platform::MemoryPreferences*>(s.store.get()))
    values.insert(m->values().begin(), m->values().end());
  else if (auto* f = dynamic_cast<platform::FilePreferences*>(s.store.get()))
    values.insert(f->values().begin(), f->values().end());
  out_ << "preferences:";
  if (values.empty()) out_ << " none";
  for (const auto& [k, v] : values) out_ << fmt::format(" {}={}", Quote(k), v);
  out_ << "\n";
  std::vector<std::string> panels, texts, buttons;
  for (platform::GameObject* o : w.AllObjects()) {
    // Inactive objects are left out, so the dump shows texts and buttons belonging to active parts
    // of the scene.
    if (!o->activeInHierarchy()) continue;
    for (platform::Component* comp : o->components()) {
      if (auto* t = dynamic_cast<platform::Text*>(comp); t && t->isActiveAndEnabled())
        texts.push_back(fmt::format("  {}: {}", PathOf(o), Quote(t->text)));
      if (auto* b = dynamic_cast<platform::Button*>(comp); b && b->isActiveAndEnabled()) {
        std::string binds;
        // Bindings without a target are skipped, so a button with none left prints nothing after
        // its colon.
        for (const auto& bind : b->onClick)
          if (bind.target)
            binds += fmt::format("{}{}.{}{}", binds.empty() ? "" : ", ", bind.target->TypeName(), bind.handler,
                                 std::holds_alternative<std::monostate>(bind.arg) ? "" : " " + ArgText(bind.arg));
        buttons.push_back(fmt::format("  {}{}: {}", PathOf(o), b->interactable ? "" : " (not interactable)", binds));
      }
    }
  }
  out_ << "panels:";
  for (platform::GameObject* o : w.AllObjects()) {
    platform::Transform* parent = o->transform().parent();
    // Keeps objects exactly one level below a root, and the next test needs a button on or under
    // them. With a root A, A/B can be listed as a panel, but A itself and A/B/C cannot.
    if (!o->activeInHierarchy() || !parent || parent->parent()) continue;
    if (!o->GetComponentsInChildren<platform::Button>().empty()) out_ << " " << PathOf(o);
  }
  out_ << "\n";
  out_ << "texts:\n";
  for (const auto& t : texts) out_ << t << "\n";
  out_ << "buttons:\n";
  for (const auto& b : buttons) out_ << b << "\n";
  // The game's binding adds its own lines before the closing marker.
  binding_.Dump(w, out_);
  out_ << "---\n";
}

}  // namespace robo::script
