/*
 * Tests two scene components: how the main camera is chosen, and how a particle system's playing
 * state follows its duration, its object and copying. The camera is looked up afresh on each call,
 * so enabling, disabling or activating changes the answer at once. The particle tests step the
 * world in frames of 0.1 s and read the state between steps.
 */
#include "platform/presentation/Camera.h"
#include "platform/presentation/ParticleSystem.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class SceneComponents : public robo::test::WorldFixture {};

TEST_F(SceneComponents, MainCameraIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::Main(world()), nullptr);

  // Each of these three cameras fails one condition: no tag, not enabled, object not active. None
  // of them may be chosen.
  auto& untagged = world().CreateGameObject("untagged");
  untagged.AddComponent<Camera>();
  auto& disabled = world().CreateGameObject("disabled");
  disabled.tag = "MainCamera";
  disabled.AddComponent<Camera>().SetEnabled(false);
  auto& inactive = world().CreateGameObject("inactive");
  inactive.tag = "MainCamera";
  inactive.AddComponent<Camera>();
  inactive.SetActive(false);
  EXPECT_EQ(Camera::Main(world()), nullptr);

  auto& first = world().CreateGameObject("first");
  first.tag = "MainCamera";
  Camera& firstCamera = first.AddComponent<Camera>();
  auto& second = world().CreateGameObject("second");
  second.tag = "MainCamera";
  Camera& secondCamera = second.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world()), &firstCamera);

  inactive.SetActive(true);  // created earlier, so it comes first once active
  EXPECT_EQ(Camera::Main(world()), inactive.GetComponent<Camera>());
  inactive.SetActive(false);
  // With the first camera disabled, the search moves on to the next one that qualifies.
  first.GetComponent<Camera>()->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world()), &secondCamera);
}

TEST_F(SceneComponents, ParticleSystemPlaysStopsAndEndsAfterItsDuration) {
  auto& go = world().CreateGameObject("fx");
  ParticleSystem& ps = go.AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.loop = false;
    p.duration = 0.5f;
  });
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  StepFrames(2);
  ps.Play();  // already playing: goes on, not restarted
  EXPECT_EQ(ps.playCount(), 1);
  EXPECT_NEAR(ps.time(), 0.2f, 1e-6f);
  // Four frames make 0.4 s, short of the 0.5 s duration; the fifth frame reaches it and ends the
  // play.
  StepFrames(2);
  EXPECT_TRUE(ps.isPlaying());
  Step();
  EXPECT_FALSE(ps.isPlaying());

  ps.loop = true;
  ps.Play();
  // 2 s is four times the duration, so only looping can keep it playing.
  StepFrames(20);
  EXPECT_TRUE(ps.isPlaying());
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  // The Play made while already playing was not counted.
  EXPECT_EQ(ps.playCount(), 2);
}

TEST_F(SceneComponents, HidingAParticleSystemStopsItAndShowingItDoesNotRestartIt) {
  auto& go = world().CreateGameObject("fx");
  ParticleSystem& ps = go.AddComponent<ParticleSystem>();
  ps.Play();
  go.SetActive(false);
  EXPECT_FALSE(ps.isPlaying());
  // Becoming active again is not enough; playing needs a new Play.
  go.SetActive(true);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(SceneComponents, ACopyOfAPlayingParticleSystemStartsStopped) {
  auto& go = world().CreateGameObject("fx");
  ParticleSystem& ps = go.AddComponent<ParticleSystem>([](ParticleSystem& p) { p.duration = 3.0f; });
  ps.Play();
  Step();
  auto& copy = world().Instantiate(go);
  auto* copied = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->isPlaying());
  EXPECT_EQ(copied->playCount(), 0);
  // The copy takes over the settings but not the running state or the play count.
  EXPECT_EQ(copied->duration, 3.0f);
}

}  // namespace
