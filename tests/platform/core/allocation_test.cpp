// A steady frame allocates nothing: component updates, sequences resuming on
// reused waits on both clocks, and frame waits.

#include <gtest/gtest.h>

#include <vector>

#include "platform/services/AdNetwork.h"
#include "platform/core/Event.h"
#include "platform/presentation/Input.h"
#include "platform/services/RemoteConfig.h"
#include "platform/time/Tween.h"
#include "support/CountingAllocator.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::AllocationCount;
using robo::test::SteadyBeat;

namespace {

class AllocationTest : public robo::test::WorldFixture {};

TEST_F(AllocationTest, SteadyFrameAllocatesNothing) {
  for (int i = 0; i < 200; ++i) world().CreateGameObject("b").AddComponent<SteadyBeat>();
  StepFrames(100, 1.0f / 60.0f);
  std::uint64_t before = AllocationCount();
  StepFrames(300, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  // The check would be worthless if the beats stopped.
  EXPECT_GT(world().FindObjectOfType<SteadyBeat>()->beats, 300);
}


// Restarts a short tween whenever the last one ended and reads the fire button:
// the steady work of menus and effects.
class TweenAndInputUser : public Behaviour<TweenAndInputUser> {
 public:
  float value = 0.0f;
  int presses = 0;
  int starts = 0;
  TweenHandle tween;

 protected:
  void Update() override {
    if (Input::Of(world()).GetButtonDown("Fire1")) ++presses;
    if (!tween.IsActive()) {
      ++starts;
      tween = Tweens::Of(world()).Float(0.0f, 1.0f, 0.05f, [this](float v) { value = v; }).SetTarget(*this);
    }
  }
};

TEST_F(AllocationTest, SteadyTweensAndInputAllocateNothing) {
  for (int i = 0; i < 100; ++i) world().CreateGameObject("u").AddComponent<TweenAndInputUser>();
  for (int i = 0; i < 50; ++i)
    Tweens::Of(world()).Vector({0, 0, 0}, {1, 1, 1}, 0.3f, [](Vector3) {}).SetLoops(-1, LoopType::PingPong);
  Input& input = Input::Of(world());
  for (int i = 0; i < 100; ++i) {
    input.TapButton("Fire1");
    input.TapKey(KeyCode::Escape);
    Step(1.0f / 60.0f);
  }
  std::uint64_t before = AllocationCount();
  for (int i = 0; i < 300; ++i) {
    input.TapButton("Fire1");
    input.TapKey(KeyCode::Escape);
    Step(1.0f / 60.0f);
  }
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(world().FindObjectOfType<TweenAndInputUser>()->presses, 400);
  EXPECT_GT(world().FindObjectOfType<TweenAndInputUser>()->starts, 90);  // a new tween every fourth frame
}

class Listener : public Behaviour<Listener> {
 public:
  int calls = 0;
  void Hit() { ++calls; }
};

TEST_F(AllocationTest, RaisingAnEventAndIdleOutsideServicesAllocateNothing) {
  Event<> event;
  std::vector<Listener*> listeners;
  for (int i = 0; i < 20; ++i) {
    listeners.push_back(&world().CreateGameObject("l").AddComponent<Listener>());
    event.Add<&Listener::Hit>(*listeners.back());
  }
  AdNetworkService(world());
  RemoteConfigService(world());
  StepFrames(5, 1.0f / 60.0f);
  std::uint64_t before = AllocationCount();
  for (int i = 0; i < 100; ++i) event.Raise();
  StepFrames(100, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(listeners.front()->calls, 100);
}

}  // namespace
