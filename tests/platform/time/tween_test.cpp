/*
 * Checks the easing curves as plain functions and then the tween scheduler as it runs inside a
 * stepped world. A default step advances the clock by 0.1 s, so a 1 s tween takes ten frames, and
 * most expected numbers follow from that. Starting a tween delivers its start value at once, each
 * later frame delivers at most one more, and completion is reported once at the end. Many tests go
 * through a fixture helper that collects values and completions in shared members, while others
 * capture locals or read the tweened transform.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "platform/time/Tween.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// This list is kept by hand: a curve that is not added here is not covered by the end-point and
// clamping checks.
constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,   Ease::OutCubic,
    Ease::InOutCubic, Ease::InQuart,  Ease::OutQuart,   Ease::InOutQuart,   Ease::InSine,    Ease::OutSine,
    Ease::InOutSine, Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,    Ease::InBack,    Ease::OutBack,
    Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce};

TEST(EaseValue, EveryCurveRunsFromZeroToOneAndClamps) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    // NaN fails every ordered comparison, so a clamp built only from "below 0" and "above 1" tests
    // would let it through; the start value is expected instead.
    EXPECT_EQ(EaseValue(e, std::nanf("")), 0.0f);
    // Continuous near the ends: no jump at 0 or 1.
    EXPECT_NEAR(EaseValue(e, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(EaseValue(e, 1.0f - 1e-4f), 1.0f, 0.01f);
  }
  // The in-out curves pass through the middle.
  for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutSine, Ease::InOutExpo,
                 Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
    EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f) << static_cast<int>(e);
}

TEST(EaseValue, ShapesOfTheCurves) {
  // Elastic in swings below the start before it snaps to the end.
  EXPECT_NEAR(EaseValue(Ease::InElastic, 0.5f), -0.015625f, 1e-6f);
  // Starting from 0 means the result can only move down, so it stays 0 if no sample from 0.01 to
  // 0.99 swings below the start.
  float lowest = 0.0f;
  for (int i = 1; i < 100; ++i) lowest = std::fmin(lowest, EaseValue(Ease::InElastic, i / 100.0f));
  EXPECT_LT(lowest, -0.1f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.2f), 1.0f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
  // "In" curves start slow, "out" curves start fast.
  for (auto [in, out] : {std::pair{Ease::InQuad, Ease::OutQuad}, std::pair{Ease::InCubic, Ease::OutCubic},
                         std::pair{Ease::InSine, Ease::OutSine}, std::pair{Ease::InExpo, Ease::OutExpo},
                         std::pair{Ease::InBounce, Ease::OutBounce}}) {
    // A linear curve gives exactly 0.3 here, so 0.3 separates slow from fast starts: a squared
    // curve gives 0.09, its mirror 1 - 0.49 = 0.51.
    EXPECT_LT(EaseValue(in, 0.3f), 0.3f);
    EXPECT_GT(EaseValue(out, 0.3f), 0.3f);
  }
  // The polynomial and sine curves never turn back.
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutCubic, Ease::InQuart, Ease::InOutSine}) {
    float prev = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      float v = EaseValue(e, i / 100.0f);
      // Equal neighbours are allowed; only a step backwards fails. The first sample is compared
      // with the start value 0.
      EXPECT_GE(v, prev) << static_cast<int>(e) << " at " << i;
      prev = v;
    }
  }
}

// Runs an action in Start, i.e. inside a frame.
class OnStart : public Behaviour<OnStart> {
 public:
  std::function<void()> action;

 protected:
  void Start() override {
    // Calling an empty std::function throws, so a component without an action has to skip the
    // call.
    if (action) action();
  }
};

// A tween target whose callbacks write into it: a callback after its destruction
// is a use after free the sanitizers report.
class Holder : public Behaviour<Holder> {
 public:
  float value = 0.0f;
};

class TweenTestFixture : public robo::test::WorldFixture {
 protected:
  // Looked up on each call and not cached, because Reset() replaces the world and a kept reference
  // would belong to the old one.
  Tweens& tweens() { return Tweens::Of(world()); }
  // Values in delivery order, the immediate start value first. Reset() does not clear this or the
  // completion count, so a test that loops over cases clears both itself.
  std::vector<float> values;
  int completions = 0;

  // The first value arrives inside Float, so the list already has one entry when this returns and
  // before any frame has run.
  TweenHandle Record(float from, float to, float duration) {
    return tweens()
        .Float(from, to, duration, [this](float v) { values.push_back(v); })
        .OnComplete([this] { ++completions; });
  }
};

TEST_F(TweenTestFixture, LinearTweenStepsWithTheClockAndEndsExactly) {
  TweenHandle h = Record(0.0f, 10.0f, 1.0f);
  // Fatal on failure, since the next line indexes the first element.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 0.0f);  // the start value at once
  for (int frame = 1; frame <= 9; ++frame) {
    Step();
    // 10 units over 1 s at 0.1 s per frame is 1 unit per frame, so the value after frame n is
    // close to n.
    EXPECT_NEAR(values.back(), static_cast<float>(frame), 1e-4f) << frame;
    EXPECT_TRUE(h.IsActive());
  }
  EXPECT_EQ(completions, 0);
  Step();
  // Exact, unlike the frames before: rounding in the summed frame times must not show in the final
  // value.
  EXPECT_EQ(values.back(), 10.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
  StepFrames(3);
  // One start value plus ten frames; the three extra frames must add nothing.
  EXPECT_EQ(values.size(), 11u);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTestFixture, ATweenStartedInAFrameCountsFromThatFrame) {
  // Started in frame 1's Start: it first advances in frame 2 and ends 1 s later, in frame 11.
  world().CreateGameObject("starter").AddComponent<OnStart>(
      [&](OnStart& s) { s.action = [&] { Record(0.0f, 1.0f, 1.0f); }; });
  Step();
  EXPECT_EQ(values, (std::vector<float>{0.0f}));
  Step();
  EXPECT_NEAR(values.back(), 0.1f, 1e-6f);
  // Brings the world to frame 10, where the tween has run for nine frames, or 0.9 s.
  StepFrames(8);
  EXPECT_EQ(completions, 0);
  Step();
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(world().time().time(), 1.1f);
}

TEST_F(TweenTestFixture, ScaledTweensHoldAtTimeScaleZeroUnscaledOnesGoOn) {
  float scaled = 0.0f, unscaled = 0.0f;
  tweens().Float(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
  tweens().Float(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }).SetUnscaled();
  StepFrames(2);
  world().time().timeScale = 0.0f;
  StepFrames(3);
  // Two full frames give 0.2 and the three at scale 0 add nothing, while the unscaled tween has
  // counted all five.
  EXPECT_NEAR(scaled, 0.2f, 1e-6f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-6f);
  world().time().timeScale = 0.5f;
  StepFrames(2);
  // Two frames at half speed add 2 x 0.05 = 0.1 to the scaled tween and 0.2 to the unscaled one.
  EXPECT_NEAR(scaled, 0.3f, 1e-6f);
  EXPECT_NEAR(unscaled, 0.7f, 1e-6f);
}

TEST_F(TweenTestFixture, DelayHoldsTheStartValue) {
  Record(5.0f, 6.0f, 1.0f).SetDelay(0.5f);
  StepFrames(5);
  // Only the values are checked, not how many there are, so callbacks during the delay are allowed
  // as long as they repeat 5.
  for (float v : values) EXPECT_EQ(v, 5.0f);
  Step();
  // Five frames use up the 0.5 s delay, so the sixth is the first to advance. The end then falls
  // on frame 15.
  EXPECT_NEAR(values.back(), 5.1f, 1e-5f);
  StepFrames(8);
  EXPECT_EQ(completions, 0);
  Step();
  EXPECT_EQ(values.back(), 6.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTestFixture, Loops) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    // Each pass takes two frames. With Restart, the frame that ends a pass already shows the start
    // of the next, so the first pass gives 0.5, 0.0 and only the last one shows 1.0.
    std::vector<float> expected;  // after each of 8 frames of 0.1 s, a 0.2 s tween 0 -> 1; -1: ended
  };
  const Case cases[] = {
      {"restart x2", 2, LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f, -1, -1, -1, -1}},
      {"ping-pong x2 ends at the start", 2, LoopType::PingPong, {0.5f, 1.0f, 0.5f, 0.0f, -1, -1, -1, -1}},
      {"ping-pong x3 ends at the end", 3, LoopType::PingPong, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, -1, -1}},
      {"endless ping-pong", -1, LoopType::PingPong, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
  };
  for (const auto& c : cases) {
    Reset();
    values.clear();
    completions = 0;
    TweenHandle h = Record(0.0f, 1.0f, 0.2f).SetLoops(c.loops, c.type);
    for (std::size_t f = 0; f < c.expected.size(); ++f) {
      // Counting deliveries tells a frame without a callback from one that repeats the same value.
      std::size_t before = values.size();
      Step();
      // A negative entry can serve as the "ended" mark because the real values all lie between 0
      // and 1.
      if (c.expected[f] < 0) {
        EXPECT_EQ(values.size(), before) << c.name << " frame " << f;
        continue;
      }
      ASSERT_EQ(values.size(), before + 1) << c.name << " frame " << f;
      EXPECT_NEAR(values.back(), c.expected[f], 1e-6f) << c.name << " frame " << f;
    }
    // Completion is reported once for the whole run, not once per pass, and never for an endless
    // tween.
    EXPECT_EQ(completions, c.loops < 0 ? 0 : 1) << c.name;
    EXPECT_EQ(h.IsActive(), c.loops < 0) << c.name;
  }
}

TEST_F(TweenTestFixture, CancelStopsQuietlyCompleteJumpsToTheEnd) {
  TweenHandle a = Record(0.0f, 1.0f, 1.0f);
  Step();
  a.Cancel();
  StepFrames(20);
  // The start value and one frame; the twenty frames after the cancel deliver nothing.
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(a.IsActive());

  values.clear();
  TweenHandle b = Record(0.0f, 3.0f, 1.0f);
  Step();
  // Delivers the end value and the completion callback within the call, with no frame needed.
  b.Complete();
  EXPECT_EQ(values.back(), 3.0f);
  EXPECT_EQ(completions, 1);
  b.Complete();
  b.Cancel();
  b.SetEase(Ease::InBack);  // on an ended tween: nothing
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTestFixture, AnEndedTweensHandleStaysEndedWhenItsSlotIsReused) {
  TweenHandle old = Record(0.0f, 1.0f, 0.1f);
  Step();
  // Fatal on failure: the reuse checks below mean nothing unless the first tween has ended.
  ASSERT_FALSE(old.IsActive());
  TweenHandle fresh = Record(0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_FALSE(old.IsActive());
  old.Cancel();
  EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTestFixture, ATweenEndsSilentlyWithItsTarget) {
  auto& go = world().CreateGameObject("holder");
  Holder& holder = go.AddComponent<Holder>();
  Holder* p = &holder;
  int calls = 0;
  // The callback holds a raw pointer, so it is the target link that must stop the calls once the
  // holder is gone.
  tweens().Float(0.0f, 1.0f, 1.0f, [p, &calls](float v) { p->value = v, ++calls; }).SetTarget(holder)
      .OnComplete([&] { ++completions; });
  EXPECT_TRUE(tweens().IsTweening(holder));
  StepFrames(2);
  world().DestroyImmediate(go);
  StepFrames(20);
  // The start value plus two frames before the holder was destroyed.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTestFixture, CancelAllForATarget) {
  auto& a = world().CreateGameObject("a");
  auto& b = world().CreateGameObject("b");
  tweens().MoveLocal(a.transform(), {1, 0, 0}, 1.0f);
  tweens().ScaleLocal(a.transform(), {2, 2, 2}, 1.0f);
  tweens().MoveLocal(b.transform(), {0, 1, 0}, 1.0f);
  tweens().CancelAll(a.transform());
  // The transform tweens register their transform as target by themselves; no SetTarget call is
  // needed.
  EXPECT_FALSE(tweens().IsTweening(a.transform()));
  EXPECT_TRUE(tweens().IsTweening(b.transform()));
  StepFrames(10);
  EXPECT_EQ(a.transform().localPosition, Vector3::zero());
  EXPECT_EQ(a.transform().localScale, Vector3::one());
  EXPECT_EQ(b.transform().localPosition, Vector3(0, 1, 0));
}

TEST_F(TweenTestFixture, TransformTweensStartFromTheCurrentValue) {
  auto& parent = world().CreateGameObject("parent");
  parent.transform().localPosition = {10, 0, 0};
  auto& child = world().CreateGameObject("child", &parent.transform());
  child.transform().localPosition = {1, 0, 0};
  tweens().Move(child.transform(), {15, 0, 0}, 1.0f).SetEase(Ease::InOutSine);
  StepFrames(5);
  // The child starts at world x = 10 + 1 = 11, and the sine curve is at 0.5 halfway, giving 11 + 4
  // x 0.5 = 13.
  EXPECT_NEAR(child.transform().position().x, 13.0f, 1e-4f);
  StepFrames(5);
  EXPECT_EQ(child.transform().position(), Vector3(15, 0, 0));
  EXPECT_EQ(child.transform().localPosition, Vector3(5, 0, 0));
}

TEST_F(TweenTestFixture, CallbacksMayStartAndCancelTweens) {
  // A chain: each completion starts the next; the next first advances a frame later.
  std::vector<int> order;
  // Captured by reference so that the function can call itself from a completion callback. It
  // stops at 3, which leaves tweens 0, 1 and 2.
  std::function<void(int)> chain = [&](int n) {
    if (n == 3) return;
    tweens().Float(0.0f, 1.0f, 0.1f, [&order, n](float) { order.push_back(n); }).OnComplete([&chain, n] {
      chain(n + 1);
    });
  };
  chain(0);
  StepFrames(5);
  // Each tween reports its start value when created and its end value one frame later. The third
  // frame ends the last tween, and the remaining two add nothing.
  EXPECT_EQ(order, (std::vector<int>{0, 0, 1, 1, 2, 2}));

  // An update that cancels its own tween and a later one; the later one never runs again.
  TweenHandle later;
  int laterCalls = 0;
  TweenHandle self;
  self = tweens().Float(0.0f, 1.0f, 1.0f, [&](float v) {
    // Float delivers the start value before its result is assigned to the handle, so acting on
    // that first call would cancel a handle that is still empty.
    if (v > 0.0f) {
      self.Cancel();
      later.Cancel();
      tweens().Float(0.0f, 1.0f, 1.0f, nullptr);  // may take a freed slot only after this frame
    }
  });
  later = tweens().Float(0.0f, 1.0f, 1.0f, [&](float) { ++laterCalls; });
  Step();
  EXPECT_FALSE(self.IsActive());
  EXPECT_FALSE(later.IsActive());
  EXPECT_EQ(laterCalls, 1);  // its start value only
  // The one left is the tween started inside the callback, which also shows that a null update
  // function is accepted.
  EXPECT_EQ(tweens().activeCount(), 1u);
}

}  // namespace
