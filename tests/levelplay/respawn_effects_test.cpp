#include <cmath>
#include <functional>
#include <string>

#include "levelplay/CharacterRespawnLightning.h"
#include "levelplay/CharacterRespawnSmoke.h"
#include "levelplay/CharacterRespawnTeleport.h"
#include "platform/presentation/Input.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kDt = 0.05f;  // 20 frames per second: every timing below falls on a frame
constexpr float kConfiguredLight = 0.7f;

int Frames(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

struct Rig {
  GameObject* fx = nullptr;
  GameObject* geometry = nullptr;
  Light* light = nullptr;  // null for smoke
};

enum class Effect { Lightning, Smoke, Teleport };

struct EffectCase {
  const char* name;
  Effect effect;
  float geometryAt;  // seconds after the press
  float lightOnAt;   // light := 2.0; < 0 for none
  float lightBefore;  // the light's value from the scene's start until then
  bool fades;
};

const EffectCase kEffects[] = {
    {"lightning", Effect::Lightning, 1.35f, 0.25f, 0.0f, true},
    {"smoke", Effect::Smoke, 0.4f, -1.0f, 0.0f, false},
    {"teleport", Effect::Teleport, 1.75f, -1.0f, kConfiguredLight, true},
};

class RespawnEffects : public robo::test::WorldFixture {
 protected:
  Rig Build(Effect effect) {
    Rig rig;
    rig.fx = &world().CreateGameObject("fx");
    rig.geometry = &world().CreateGameObject("geometry");
    if (effect != Effect::Smoke) {
      rig.light = &world().CreateGameObject("light").AddComponent<Light>(
          [](Light& l) { l.intensity = kConfiguredLight; });
    }
    auto& host = world().CreateGameObject("respawn");
    switch (effect) {
      case Effect::Lightning:
        host.AddComponent<CharacterRespawnLightning>([&](CharacterRespawnLightning& c) {
          c.respawnLightningFX = rig.fx;
          c.lightningLight = rig.light;
          c.characterGeometry = rig.geometry;
        });
        break;
      case Effect::Smoke:
        host.AddComponent<CharacterRespawnSmoke>([&](CharacterRespawnSmoke& c) {
          c.respawnSmokeFX = rig.fx;
          c.characterGeometry = rig.geometry;
        });
        break;
      case Effect::Teleport:
        host.AddComponent<CharacterRespawnTeleport>([&](CharacterRespawnTeleport& c) {
          c.respawnTeleportFX = rig.fx;
          c.teleportLight = rig.light;
          c.characterGeometry = rig.geometry;
        });
        break;
    }
    return rig;
  }

  void Press() {
    Input::Of(world()).TapButton("Fire1");
    Step(kDt);
  }

  // The light `j` frames after the fade began: it began in the frame the geometry
  // was shown, and that frame already took one step.
  static float FadeValue(int j) { return std::fmax(0.0f, 2.0f - 2.0f * static_cast<float>(j + 1) * kDt); }

  // Steps from the frame of a press (already stepped) until the effect is over,
  // checking every frame.
  void CheckTimeline(const EffectCase& c, const Rig& rig, float lightBefore, bool geometryAlreadyShown) {
    const int geometryFrame = Frames(c.geometryAt);
    const int lightFrame = c.lightOnAt < 0 ? -1 : Frames(c.lightOnAt);
    const int last = geometryFrame + Frames(1.0f) + 5;
    for (int j = 0; j <= last; ++j) {
      if (j > 0) Step(kDt);
      SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(j) + " after the press");
      EXPECT_TRUE(rig.fx->activeSelf());
      EXPECT_EQ(rig.geometry->activeSelf(), geometryAlreadyShown || j >= geometryFrame);
      if (!rig.light) continue;
      float expected;
      if (j < geometryFrame)
        expected = lightFrame >= 0 && j >= lightFrame ? 2.0f : lightBefore;
      else
        expected = FadeValue(j - geometryFrame);
      if (j - geometryFrame >= Frames(1.0f)) {
        EXPECT_EQ(rig.light->intensity, 0.0f);  // exactly the fade's end value
      } else {
        EXPECT_NEAR(rig.light->intensity, expected, 1e-4f);
      }
    }
  }
};

TEST_F(RespawnEffects, StartHidesTheCharacterAndTheEffect) {
  for (const auto& c : kEffects) {
    Reset();
    Rig rig = Build(c.effect);
    StepFrames(10, kDt);  // no press: nothing more happens
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(rig.fx->activeSelf());
    EXPECT_FALSE(rig.geometry->activeSelf());
    if (rig.light) {
      EXPECT_EQ(rig.light->intensity, c.lightBefore);  // lightning: off; teleport: as configured
    }
  }
}

TEST_F(RespawnEffects, APressPlaysTheEffectOnItsTimeline) {
  for (const auto& c : kEffects) {
    Reset();
    Rig rig = Build(c.effect);
    StepFrames(3, kDt);
    Press();
    CheckTimeline(c, rig, c.lightBefore, false);
  }
}

TEST_F(RespawnEffects, ALaterPressPlaysTheWholeTimelineAgain) {
  // The fade clock is reset when a fade ends, so the second fade again lasts a second.
  for (const auto& c : kEffects) {
    Reset();
    Rig rig = Build(c.effect);
    Step(kDt);
    Press();
    StepFrames(Frames(4.0f), kDt);
    Press();
    CheckTimeline(c, rig, 0.0f, true);
  }
}

TEST_F(RespawnEffects, EachPressStartsItsOwnSequenceHoldingDoesNot) {
  for (const auto& c : kEffects) {
    Reset();
    Rig rig = Build(c.effect);
    Step(kDt);
    Input& input = Input::Of(world());
    input.PressButton("Fire1");  // held from here on: one sequence only
    StepFrames(Frames(c.geometryAt) + 1, kDt);
    ASSERT_TRUE(rig.geometry->activeSelf()) << c.name;
    rig.geometry->SetActive(false);
    StepFrames(Frames(3.0f), kDt);
    EXPECT_FALSE(rig.geometry->activeSelf()) << c.name << ": holding the button started another sequence";

    // Two presses 0.2 s apart: the second sequence shows the geometry 0.2 s after the first.
    input.ReleaseButton("Fire1");
    Step(kDt);
    Press();
    StepFrames(Frames(0.2f) - 1, kDt);
    Press();
    StepFrames(Frames(c.geometryAt) - Frames(0.2f), kDt);
    ASSERT_TRUE(rig.geometry->activeSelf()) << c.name;
    rig.geometry->SetActive(false);
    StepFrames(Frames(0.2f) - 1, kDt);
    EXPECT_FALSE(rig.geometry->activeSelf()) << c.name;
    Step(kDt);
    EXPECT_TRUE(rig.geometry->activeSelf()) << c.name << ": the second press started no sequence";
  }
}

TEST_F(RespawnEffects, WaitsRunOnScaledTime) {
  Rig rig = Build(Effect::Lightning);
  Step(kDt);
  world().time().timeScale = 0.5f;
  Press();
  StepFrames(Frames(2 * 1.35f) - 1, kDt);
  EXPECT_FALSE(rig.geometry->activeSelf());
  EXPECT_EQ(rig.light->intensity, 2.0f);
  Step(kDt);
  EXPECT_TRUE(rig.geometry->activeSelf());
  world().time().timeScale = 0.0f;
  float held = rig.light->intensity;
  StepFrames(Frames(3.0f), kDt);
  EXPECT_EQ(rig.light->intensity, held);  // the fade holds while time stands still
}

TEST_F(RespawnEffects, MissingReferencesAreSkipped) {
  world().CreateGameObject("lightning").AddComponent<CharacterRespawnLightning>();
  world().CreateGameObject("smoke").AddComponent<CharacterRespawnSmoke>();
  world().CreateGameObject("teleport").AddComponent<CharacterRespawnTeleport>();
  Step(kDt);
  Press();
  StepFrames(Frames(4.0f), kDt);
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

}  // namespace
