// The interpreter's checks on a small scene of its own: a probe component with a
// counter label, a panel, a fill bar, buttons, a sound, an ad banner, an
// analytics event and a save, in a two-scene build.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <string>

#include "ads/AdsPlugin.h"
#include "game/script/Runner.h"
#include "game/script/Script.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/presentation/Audio.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/UI.h"
#include "platform/presentation/Input.h"
#include "platform/services/Analytics.h"
#include "platform/services/Calendar.h"

namespace robo::script {
namespace {

// A script reaches this component in two ways: by pressing a scene button bound to one of its
// operations, or by calling the operation directly. The operations leave their marks in different
// places a check can look, such as the label, the log, the preferences, the ad service or the
// clock. Operations are listed by name in Handlers() and fields in Fields(), so a new member needs
// an entry there as well.
class Probe : public platform::Behaviour<Probe>, public platform::Inspectable {
 public:
  int count = 0;
  float speed = 1.5f;
  float axis = 0.0f;
  std::string mode = "idle";
  // BuildStart fills these references while it adds the component. The operations use them without
  // a null test, so a scene that holds a Probe has to set those its operations touch.
  platform::Ref<platform::Text> label;
  platform::Ref<platform::GameObject> panel;
  platform::Ref<platform::Image> bar;
  platform::Ref<platform::AudioSource> ping;
  platform::Ref<platform::ParticleSystem> effect;
  std::vector<platform::Ref<platform::GameObject>> items;

  // One call changes four things that can be checked apart: the count, the label, the bar and the
  // log. Starting from 0, Add(5) and then Add(1) give count 6, the text "6 / 10", a fill of 0.6
  // and two log lines, "added 5" and "added 1".
  void Add(int n) {
    count += n;
    label->text = fmt::format("{} / 10", count);
    bar->SetFillAmount(static_cast<float>(count) / 10.0f);
    world().log().Info(fmt::format("added {}", n));
  }
  void Toggle() { panel->SetActive(!panel->activeSelf()); }
  void Banner() { AdsPlugin::Instance()->requestBannerAd(); }
  void Next() { world().LoadScene("Next"); }
  void Store() {
    world().prefs().SetInt("Count", count);
    world().prefs().Save();
  }
  // Unlike Store, this writes a preference without calling Save, which is what lets the relaunch
  // test tell saved values from unsaved ones.
  void Scribble() { world().prefs().SetInt("Scratch", 1); }
  // The values are converted explicitly, the int to 64 bits and the literal to std::string, so
  // that neither parameter is passed as a plain int or a char pointer.
  void Track() { platform::Analytics::LogEvent("probe_add", {{"count", std::int64_t{count}}, {"who", std::string("me")}}); }
  void Ping() { ping->Play(); }
  void Spark() { effect->Play(); }
  void Warn() { world().log().Warning("Sound: Boom not found"); }
  void Pause() { world().time().timeScale = 0.0f; }
  // Writing the date to the log lets a script check the game's calendar with an ordinary log
  // check.
  void Today() { world().log().Info(platform::ToString(platform::CalendarService(world()).Today())); }

  const platform::HandlerTable* Handlers() const override {
    // The table is static: it is built on the first call, shared by all Probes, and the returned
    // pointer stays valid after the call.
    static const platform::HandlerTable table{
        {PLATFORM_HANDLER(Probe, Add), PLATFORM_HANDLER(Probe, Toggle), PLATFORM_HANDLER(Probe, Banner),
         PLATFORM_HANDLER(Probe, Next), PLATFORM_HANDLER(Probe, Store), PLATFORM_HANDLER(Probe, Scribble),
         PLATFORM_HANDLER(Probe, Track), PLATFORM_HANDLER(Probe, Ping), PLATFORM_HANDLER(Probe, Spark),
         PLATFORM_HANDLER(Probe, Warn), PLATFORM_HANDLER(Probe, Pause), PLATFORM_HANDLER(Probe, Today)}};
    return &table;
  }
  const platform::FieldTable* Fields() const override {
    // The order matters to the tests: the message for an unknown field lists the readable fields
    // in this order, and the failed-checks test compares that list word for word.
    static const platform::FieldTable table{{PLATFORM_FIELD(Probe, count), PLATFORM_FIELD(Probe, speed), PLATFORM_FIELD(Probe, axis),
                                             PLATFORM_FIELD(Probe, mode), PLATFORM_FIELD(Probe, label),
                                             PLATFORM_FIELD(Probe, panel), PLATFORM_FIELD(Probe, bar),
                                             PLATFORM_FIELD(Probe, ping), PLATFORM_FIELD(Probe, effect),
                                             PLATFORM_FIELD(Probe, items)}};
    return &table;
  }

 protected:
  void Start() override {
    // BuildStart creates the ads object before the Probe. The call made here is the first one the
    // ad test expects, after a short wait.
    if (AdsPlugin* ads = AdsPlugin::Instance()) ads->initiliazePlugin(false);
  }
  void Update() override {
    // The two inputs add amounts of different size, so the total shows which of them arrived and
    // how often: 1100 means one Fire1 and one Space. Both change count directly, without Add, so
    // the label, the bar and the log stay as they were.
    platform::Input& input = platform::Input::Of(world());
    if (input.GetButtonDown("Fire1")) count += 100;
    if (input.GetKeyDown(platform::KeyCode::Space)) count += 1000;
    axis = input.GetAxis("Horizontal");
  }
};

// A component without a field table of its own, read through the registry.
class Gauge : public platform::Behaviour<Gauge> {
 public:
  int level = 3;
  platform::Ref<platform::Transform> follow;
};

// Supplies the runner with the two things it needs from a game: the list of scenes, set in
// Install, and the registry for components such as Gauge that have no field table.
class ProbeBinding final : public GameBinding {
 public:
  ProbeBinding() {
    fields_.Add<Gauge>("Gauge").Field("level", &Gauge::level).Field("follow", &Gauge::follow).Target([](const Gauge& g) { return g.follow.get(); });
  }
  bool Install(platform::World& world, Recorder&, std::string*) override {
    // The position in the list is the build index, so Start is 0 and Next is 1, as the scene test
    // checks. Next holds a single text object, enough to show that the scene changed.
    world.SetBuildList(platform::BuildList{{"Start", BuildStart}, {"Next", [](platform::World& w) {
                                              w.CreateGameObject("Sign").AddComponent<platform::Text>().text = "next";
                                            }}});
    return true;
  }
  const FieldRegistry& Fields() const override { return fields_; }

 private:
  // Builds the scene in order of dependence: the canvas and its children first, then the Probe
  // that refers to them, and last the buttons, whose listeners need the Probe.
  static void BuildStart(platform::World& w) {
    w.CreateGameObject("Ads").AddComponent<AdsPlugin>();
    auto& canvas = w.CreateGameObject("Canvas");
    auto& label = w.CreateGameObject("Label", &canvas.transform()).AddComponent<platform::Text>();
    auto& bar = w.CreateGameObject("Bar", &canvas.transform()).AddComponent<platform::Image>();
    auto& panel = w.CreateGameObject("Panel", &canvas.transform());
    // The panel starts inactive so that the Next button inside it cannot be pressed until Toggle
    // has run.
    panel.SetActive(false);
    auto& probeObject = w.CreateGameObject("Probe");
    // Three different coordinates, so a swapped axis would show. The script reads them through
    // Probe.ping, a component on this same object.
    probeObject.transform().SetPosition({1, 2, 3});
    auto& ping = probeObject.AddComponent<platform::AudioSource>();
    ping.clip = platform::AudioClip::Make("Ping", 1.0f);
    auto& effect = w.CreateGameObject("Effect", &probeObject.transform()).AddComponent<platform::ParticleSystem>();
    auto& probe = probeObject.AddComponent<Probe>([&](Probe& p) {
      p.label = label;
      p.panel = panel;
      p.bar = bar;
      p.ping = ping;
      p.effect = effect;
      // The order is part of the tests: items[1] is the canvas, which is active, while items[0] is
      // the inactive panel.
      p.items = {panel, canvas};
    });
    probeObject.AddComponent<Gauge>([&](Gauge& g) { g.follow = canvas.transform(); });
    // Makes a button bound to an operation of the one Probe. Without a parent it goes directly
    // under the canvas, which gives paths such as /Canvas/Five that the tests expect in messages
    // and dumps.
    auto button = [&](const char* name, const char* handler, platform::HandlerArg arg = {},
                      platform::Transform* parent = nullptr) -> platform::Button& {
      auto& b = w.CreateGameObject(name, parent ? parent : &canvas.transform()).AddComponent<platform::Button>();
      b.AddListener(probe, handler, arg);
      return b;
    };
    // Two buttons share Add and differ only in their argument. "press Probe.Add 5" therefore finds
    // one button, "press Probe.Add" finds two and fails, and "press Probe.Add 7" finds none.
    button("One", "Add", 1);
    button("Five", "Add", 5);
    button("Toggle", "Toggle");
    button("Next", "Next", {}, &panel.transform());  // inside the inactive panel
    // Two equal bindings make a press of Banner ambiguous on purpose; the scripts that want a
    // banner use "call" instead.
    button("BannerA", "Banner");
    button("BannerB", "Banner");
    // This is the only button for Store, so a press fails while "call Probe.Store" still works.
    button("Locked", "Store").interactable = false;
    for (const char* h : {"Scribble", "Track", "Ping", "Spark", "Warn", "Pause"}) button(h, h);
  }

  // Filled once in the constructor and handed out by reference, so the binding has to outlive
  // whoever reads it.
  FieldRegistry fields_;
};

// What one run leaves behind: the runner's status, 0 when nothing failed and 1 otherwise in these
// tests, the report text and the event trace.
struct RunResult {
  int status = 0;
  std::string out;
  std::string trace;
};

// Runs a script from text with a binding, a runner and streams of its own, so no run sees
// another's output. The options are a copy, and their trace target is replaced by the local
// stream.
RunResult Play(const std::string& text, RunOptions options = {}) {
  Script s = ParseScript(text, "probe.robo");
  // A parse error is recorded as a test failure with its first message, but the run goes on, as
  // this is an EXPECT and not an ASSERT.
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.errors.front());
  ProbeBinding binding;
  std::ostringstream out, trace;
  options.trace = &trace;
  // The runner is declared after the binding and the streams it is given, so it is destroyed
  // before them.
  Runner runner(binding, options, out);
  RunResult r;
  r.status = runner.Run(s);
  r.out = out.str();
  r.trace = trace.str();
  return r;
}

TEST(ScriptRunner, ChecksTheSceneAsAPlayerLeftIt) {
  // The order of the script matters: Probe.Next can be pressed near the end only because
  // Probe.Toggle activated the panel earlier. The speed check asks for 1.50001 against a field of
  // 1.5 and passes, so numbers are compared with a small tolerance.
  RunResult r = Play(R"(pref RemoteConfigCheck 1
boot
expect scene Start
expect build-index 0
expect no scene Next
press Probe.Add 5
press Probe.Add 1
expect field Probe.count 6
expect field Probe.speed 1.50001
expect field Probe.mode idle
expect field Gauge.level 3
expect text Probe.label "6 / 10"
expect fill Probe.bar 0.6
expect active Probe.panel no
expect active Probe.items[1] yes
press Probe.Toggle
expect active Probe.panel yes
expect position Probe.ping 1 2 3
expect position /Canvas/Label 0 0 0
expect target Gauge.follow none
expect interactable Probe.label no
press Probe.Ping
expect playing Probe.ping yes
expect playing Probe.effect no
press Probe.Spark
expect playing Probe.effect yes
expect enabled Probe.ping yes
call Probe.Track
expect analytics probe_add count=6 who=me
press Probe.Next
expect scene Next
expect build-index 1
)");
  EXPECT_EQ(r.status, 1) << r.out;
  // Two of the checks are wrong on purpose: the target is a transform that has no
  // target of its own, and the label has no button.
  EXPECT_NE(r.out.find("probe.robo:20:1: expect target Gauge.follow: /Canvas has no camera or minimap target"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("probe.robo:21:1: expect interactable Probe.label: /Canvas/Label has no button"),
            std::string::npos)
      << r.out;
  // Only the 23 "expect" lines are counted here; presses and calls that succeed add nothing to the
  // total.
  EXPECT_NE(r.out.find("21 passed, 2 failed"), std::string::npos) << r.out;
}

TEST(ScriptRunner, FailedChecksNameTheLineTheExpectationAndWhatWasFound) {
  RunResult r = Play(R"(boot
expect scene Next
expect field Probe.count 2
expect text Probe.label "x"
expect pref Count 3
expect pref Count absent
expect field Probe.nothing 1
expect field Missing.count 1
expect timescale 1
press Probe.Pause
expect timescale 0.5
)");
  EXPECT_EQ(r.status, 1);
  for (const char* line : {
           "probe.robo:2:1: expect scene Next: expected \"Next\", found \"Start\"",
           "probe.robo:3:1: expect field Probe.count: expected 2, found 0",
           "probe.robo:4:1: expect text Probe.label: expected \"x\", found \"\"",
           "probe.robo:5:1: expect pref Count: expected 3, found absent",
           "probe.robo:7:1: expect field Probe.nothing: Probe has no readable field nothing (readable: count, speed, "
           "axis, mode, label, panel, bar, ping, effect, items)",
           "probe.robo:8:1: expect field Missing.count: no Missing component in the loaded scenes",
           "probe.robo:11:1: expect timescale: expected 0.5, found 0",
           "2 passed, 7 failed",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(ScriptRunner, PressTapsExactlyOneActiveInteractableButton) {
  // A press or call that cannot be carried out counts as a failure, although there is no "expect"
  // in the script: seven lines after boot, seven failures.
  RunResult r = Play(R"(boot
press Probe.Add 7
press Probe.Next
press Probe.Banner
press Probe.Store
call Probe.Fly
call Probe.Add "x"
press Probe.Add
)");
  EXPECT_EQ(r.status, 1);
  for (const char* line : {
           "probe.robo:2:1: press Probe.Add 7: no active, interactable button is bound to it",
           "probe.robo:3:1: press Probe.Next: no active, interactable button is bound to it (/Canvas/Panel/Next is "
           "inactive)",
           "probe.robo:4:1: press Probe.Banner: 2 active, interactable buttons are bound to it (/Canvas/BannerA and "
           "/Canvas/BannerB)",
           "probe.robo:5:1: press Probe.Store: no active, interactable button is bound to it (/Canvas/Locked is not "
           "interactable)",
           "probe.robo:6:1: call Probe.Fly: Probe has no public operation Fly",
           "probe.robo:7:1: call Probe.Add: the argument x does not fit the operation",
           "probe.robo:8:1: press Probe.Add: 2 active, interactable buttons are bound to it",
           "0 passed, 7 failed",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(ScriptRunner, EventChecksConsumeInOrderAndNegatedOnesLookWithoutConsuming) {
  RunResult r = Play(R"(boot
press Probe.Add 1
press Probe.Add 5
press Probe.Warn
expect no log info "added 7"
expect log info "added 1"
expect log info "added 5"
expect log info "added 1"
expect log warning prefix "Sound: "
expect no log warning prefix "Sound: "
press Probe.Ping
press Probe.Ping
expect sound Ping
expect sound Ping
expect sound Ping
)");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("probe.robo:8:1: expect log: expected info \"added 1\", found warning \"Sound: Boom not found\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("probe.robo:15:1: expect sound: expected Ping, found nothing since the previous check"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("7 passed, 2 failed"), std::string::npos) << r.out;
}

TEST(ScriptRunner, AdChecksSeeTheServiceAndTheNetworkSeparately) {
  const char* body = R"(boot
wait 0.1
expect ad initiliazePlugin
press Probe.Add 1
call Probe.Banner
expect ad requestBannerAd
expect ad requestBannerAd unit-x
)";
  // With the remote switch off the service is asked but nothing reaches the network.
  RunResult off = Play(std::string(body) + "expect no network request banner\n");
  EXPECT_NE(off.out.find("probe.robo:7:1: expect ad: expected requestBannerAd unit-x, found nothing since the previous "
                         "check"),
            std::string::npos)
      << off.out;
  EXPECT_NE(off.out.find("3 passed, 1 failed"), std::string::npos) << off.out;

  RunResult on = Play("pref RemoteConfigCheck 1\n" + std::string(body) +
                      "expect network request banner keyword game extra npa 1\n"
                      "expect no network request banner extra npa 0\n"
                      "call Probe.Banner\n"
                      "expect ad requestBannerAd bannerAdUnitId keyword game\n");
  // The second request finds the banner made by the first: the service is asked,
  // the network is not, so the request carries no keyword to match.
  EXPECT_NE(on.out.find("probe.robo:12:1: expect ad: expected requestBannerAd ca-app-pub-"), std::string::npos)
      << on.out;
  EXPECT_NE(on.out.find("4 passed, 2 failed"), std::string::npos) << on.out;
}

TEST(ScriptRunner, RelaunchKeepsWhatWasSavedAndNothingElse) {
  // Store runs before Scribble, so no save follows the write of Scratch. After the relaunch Count
  // is 5 from the preferences, while the field Probe.count starts again at 0.
  RunResult r = Play(R"(boot
press Probe.Add 5
call Probe.Store
press Probe.Scribble
expect pref Scratch 1
relaunch
expect pref Count 5
expect pref Scratch absent
expect field Probe.count 0
expect scene Start
)");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("5 passed, 0 failed"), std::string::npos) << r.out;
  // The second launch is traced like the first: its own start and scene load.
  std::size_t relaunch = r.trace.find("\"event\":\"relaunch\"");
  // The position found is where the next search starts, so the scene load of the first launch
  // cannot satisfy it.
  ASSERT_NE(relaunch, std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("\"event\":\"scene-loaded\",\"name\":\"Start\"", relaunch), std::string::npos) << r.trace;
}

TEST(ScriptRunner, RepeatRunsItsBlockAndWaitRunsWholeFrames) {
  // At 10 frames per second a frame lasts 0.1 s, so 0.25 s is rounded up to three frames.
  RunResult r = Play(R"(fps 10
boot
repeat 3 {
  press Probe.Add 1
  wait 0.25
}
expect field Probe.count 3
dump
)");
  EXPECT_EQ(r.status, 0) << r.out;
  // 3 x (1 frame for the press + 3 frames covering 0.25 s) = 12 frames.
  EXPECT_NE(r.out.find("(frame 12, time 1.200000)"), std::string::npos) << r.out;
}

TEST(ScriptRunner, TraceIsTheSameForTheSameScriptAndSeed) {
  const char* script = R"(pref RemoteConfigCheck 1
boot
wait 1
press Probe.Add 5
press Probe.Toggle
call Probe.Banner
call Probe.Store
press Probe.Ping
call Probe.Track
wait 2
press Probe.Next
wait 0.5
)";
  // Each call of Play builds its own world, so equal traces mean that nothing carries over or
  // varies between runs.
  RunResult a = Play(script), b = Play(script);
  EXPECT_EQ(a.trace, b.trace);
  for (const char* kind : {"\"event\":\"boot\"", "\"event\":\"log\"", "\"event\":\"sound\"",
                           "\"event\":\"pref-write\"", "\"event\":\"pref-save\"", "\"event\":\"ad-call\"",
                           "\"event\":\"network-request\"", "\"event\":\"analytics\"", "\"event\":\"activated\"",
                           "\"event\":\"text\"", "\"event\":\"scene-loaded\""}) {
    EXPECT_NE(a.trace.find(kind), std::string::npos) << kind << "\n" << a.trace;
  }
  // The wait of 1 s takes 60 frames, so the press falls in frame 61, at about 61 / 60 = 1.0167 s.
  // The whole line is compared, which also fixes the order of its keys and the six decimals.
  EXPECT_NE(a.trace.find(R"({"frame":61,"time":1.016687,"event":"log","level":"info","text":"added 5"})"),
            std::string::npos)
      << a.trace;
}

TEST(ScriptRunner, DumpShowsSceneTimePreferencesTextsAndButtons) {
  // The preference is set before boot and must still show in the dump. The single press accounts
  // for frame 1.
  RunResult r = Play(R"(pref Coins 500
boot
press Probe.Add 5
dump
)");
  EXPECT_NE(r.out.find("--- dump at probe.robo:4:1 (frame 1,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene: Start (build index 0)"), std::string::npos);
  EXPECT_NE(r.out.find("preferences: \"Coins\"=500"), std::string::npos);
  EXPECT_NE(r.out.find("  /Canvas/Label: \"5 / 10\""), std::string::npos);
  EXPECT_NE(r.out.find("  /Canvas/Five: Probe.Add 5"), std::string::npos);
  EXPECT_NE(r.out.find("  /Canvas/Locked (not interactable): Probe.Store"), std::string::npos);
}

TEST(ScriptRunner, DateInputAndAxesReachTheGame) {
  // Dates move both before and after boot, once across the end of a year. Space is held for three
  // frames but adds 1000 only once, since Update asks for the frame in which the key goes down.
  // The last check shows that the shifted date survives a relaunch.
  RunResult r = Play(R"(date 2026-05-01
date +2 days
boot
call Probe.Today
expect log info "2026-05-03"
date 2026-12-31
date +1 days
call Probe.Today
expect log info "2027-01-01"
input tap Fire1
frames 1
expect field Probe.count 100
input down Space
frames 3
expect field Probe.count 1100
axis Horizontal -0.5
frames 1
expect field Probe.axis -0.5
relaunch
call Probe.Today
expect log info "2027-01-01"
)");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("6 passed, 0 failed"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace robo::script
