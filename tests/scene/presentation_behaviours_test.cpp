// HideMouse, Waypoint, TweenTest and particlescript.

#include "platform/presentation/Cursor.h"
#include "platform/presentation/Input.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/Renderer.h"
#include "platform/time/Tween.h"
#include "scene/HideMouse.h"
#include "scene/TweenTest.h"
#include "scene/Waypoint.h"
#include "scene/particlescript.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class PresentationBehaviours : public robo::test::WorldFixture {
 protected:
  Cursor& cursor() { return Cursor::Of(world()); }
  // The captured state has two parts, confined and invisible, and both must change together.
  void ExpectCaptured() {
    EXPECT_EQ(cursor().lockState, CursorLockMode::Confined);
    EXPECT_FALSE(cursor().visible);
  }
  void ExpectFree() {
    EXPECT_EQ(cursor().lockState, CursorLockMode::None);
    EXPECT_TRUE(cursor().visible);
  }
};

TEST_F(PresentationBehaviours, HideMouseTogglesTheCursorOnEscape) {
  HideMouse& hide = world().CreateGameObject("cursor").AddComponent<HideMouse>();
  Step();
  // The toggle is on after the first frame without any key press, so the cursor starts out
  // captured.
  EXPECT_TRUE(hide.MouseToggle);
  ExpectCaptured();

  Input& input = Input::Of(world());
  input.TapKey(KeyCode::Escape);
  Step();
  EXPECT_FALSE(hide.MouseToggle);
  ExpectFree();
  // Without another press the state must hold and not flip back.
  StepFrames(3);
  ExpectFree();

  // Held down over several frames it flips once.
  input.PressKey(KeyCode::Escape);
  // The key counts on the frame it goes down, not while it is held. Flipping on each of the five
  // frames would also end up on, so the frames after the release check that it stays there.
  StepFrames(5);
  EXPECT_TRUE(hide.MouseToggle);
  ExpectCaptured();
  input.ReleaseKey(KeyCode::Escape);
  StepFrames(2);
  ExpectCaptured();

  // Other keys do nothing; a cursor changed elsewhere is captured again next frame.
  input.TapKey(KeyCode::Space);
  cursor().visible = true;
  cursor().lockState = CursorLockMode::None;
  Step();
  ExpectCaptured();
}

TEST_F(PresentationBehaviours, WaypointHidesItsRendererInPlay) {
  auto& marker = world().CreateGameObject("marker");
  Renderer& renderer = marker.AddComponent<Renderer>();
  marker.AddComponent<Waypoint>();
  // A waypoint without a renderer must be tolerated; the error count at the end covers this
  // object.
  auto& bare = world().CreateGameObject("bare");
  bare.AddComponent<Waypoint>();
  EXPECT_TRUE(renderer.isVisible());
  Step();
  EXPECT_FALSE(renderer.isVisible());
  // Only the renderer is switched off; the object itself stays active.
  EXPECT_TRUE(marker.activeSelf());
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

TEST_F(PresentationBehaviours, TweenTestEasesValueInElasticallyToCurrentHealth) {
  struct Case {
    float value, currentHealth;
  };
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.25f, 0.75f}, Case{1.0f, 0.0f}}) {
    Reset();
    // The fields are set in the setup callback so that they are in place when Start reads them and
    // begins the tween.
    TweenTest& test = world().CreateGameObject("tween").AddComponent<TweenTest>([&](TweenTest& t) {
      t.value = c.value;
      t.currentHealth = c.currentHealth;
    });
    Step();  // Start: the tween begins at the start value
    EXPECT_EQ(test.value, c.value);
    bool dipped = false;
    // The tween lasts 2 s, or 20 frames of 0.1 s. Frames 1 to 19 are compared with the curve, and
    // the last is checked exactly below.
    for (int frame = 1; frame < 20; ++frame) {
      Step();
      float expected = c.value + (c.currentHealth - c.value) * EaseValue(Ease::InElastic, frame / 20.0f);
      EXPECT_NEAR(test.value, expected, 1e-5f) << frame;
      // The product is negative when the value lies on the far side of its start from the target.
      // Going from 1 to 0, a value of 1.1 gives -1 x 0.1, so the test works for both directions.
      if ((c.currentHealth - c.value) * (test.value - c.value) < 0) dipped = true;
    }
    EXPECT_TRUE(dipped) << "an elastic ease-in swings back past its start first";
    Step();
    EXPECT_EQ(test.value, c.currentHealth);  // 2 s after start, exactly
    StepFrames(5);
    EXPECT_EQ(test.value, c.currentHealth);
  }
}

TEST_F(PresentationBehaviours, TweenTestDestroyedMidTweenIsLeftAlone) {
  auto& go = world().CreateGameObject("tween");
  go.AddComponent<TweenTest>();
  StepFrames(5);
  // The tween is still under way after five frames, so the object is destroyed in the middle of
  // it.
  EXPECT_EQ(Tweens::Of(world()).activeCount(), 1u);
  world().Destroy(go);
  StepFrames(20);
  EXPECT_EQ(Tweens::Of(world()).activeCount(), 0u);
}

TEST_F(PresentationBehaviours, ParticlescriptPlaysEachTimeItsObjectIsShown) {
  // The result must not depend on which component was added first, so the same steps run in both
  // orders.
  for (bool scriptFirst : {true, false}) {
    Reset();
    GameObject* fx = nullptr;
    {
      World::Setup setup(world());  // as a scene build: both components exist before either is enabled
      fx = &world().CreateGameObject("fx");
      if (scriptFirst) fx->AddComponent<particlescript>();
      fx->AddComponent<ParticleSystem>([](ParticleSystem& p) { p.loop = false; p.duration = 0.3f; });
      if (!scriptFirst) fx->AddComponent<particlescript>();
    }
    ParticleSystem& ps = *fx->GetComponent<ParticleSystem>();
    SCOPED_TRACE(scriptFirst ? "script added first" : "script added second");
    // Already playing when the setup scope closes, before any frame has run.
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.playCount(), 1);
    // Five frames are 0.5 s, past the 0.3 s duration of this non-looping system.
    StepFrames(5);
    EXPECT_FALSE(ps.isPlaying());  // played out

    fx->SetActive(false);
    StepFrames(2);
    fx->SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.playCount(), 2);

    fx->SetActive(false);  // hidden while still playing
    // No frame runs between hiding and showing, yet this must count as a new play, the third.
    fx->SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.playCount(), 3);
  }
}

TEST_F(PresentationBehaviours, ParticlescriptWithoutAParticleSystemDoesNothing) {
  auto& go = world().CreateGameObject("empty");
  go.AddComponent<particlescript>();
  // Hiding and showing again runs the enable path a second time, which must also cope with the
  // missing particle system.
  go.SetActive(false);
  go.SetActive(true);
  Step();
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

}  // namespace
