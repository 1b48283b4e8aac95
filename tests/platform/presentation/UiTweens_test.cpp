/*
 * Tests tween animations that are set up in advance and started by Restart, and fill tweens
 * started directly on an image. An animation drives its own object's transform or a widget beside
 * it, while the world's Tweens keeps the running ones and moves them on as time advances. Because
 * the easing is mostly linear, expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/presentation/UI.h"
#include "platform/presentation/UiTweens.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class UiTweensTest : public robo::test::WorldFixture {
 protected:
  // Adds both widgets whatever the kind, so that fade and fill find their target on the same
  // object. The object is handed back through the pointer only when the caller asks for it.
  UiTweenAnimation& Animation(UiTweenKind kind, GameObject** object = nullptr) {
    auto& o = world().CreateGameObject("Element");
    o.AddComponent<CanvasGroup>();
    o.AddComponent<Image>();
    if (object) *object = &o;
    return o.AddComponent<UiTweenAnimation>([&](UiTweenAnimation& a) {
      a.kind = kind;
      a.from = {0.5f, 0.5f, 0.5f};
      a.to = {1.0f, 2.0f, 3.0f};
      a.duration = 1.0f;
      a.ease = Ease::Linear;
    });
  }
};

TEST_F(UiTweensTest, RestartJumpsToTheStartAndPlaysToTheEnd) {
  GameObject* o = nullptr;
  auto& scale = Animation(UiTweenKind::Scale, &o);
  EXPECT_FALSE(scale.IsPlaying()) << "authored animations wait for a restart";
  scale.Restart();
  EXPECT_EQ(o->transform().localScale, (Vector3{0.5f, 0.5f, 0.5f}));
  AdvanceSeconds(0.5f);
  // Halfway from 0.5 to 2.0 on y is 1.25.
  EXPECT_NEAR(o->transform().localScale.y, 1.25f, 1e-4f);
  AdvanceSeconds(0.5f);
  EXPECT_EQ(o->transform().localScale, (Vector3{1.0f, 2.0f, 3.0f}));
  EXPECT_FALSE(scale.IsPlaying());
}

TEST_F(UiTweensTest, RestartingWhilePlayingStartsOverWithoutStacking) {
  GameObject* o = nullptr;
  auto& move = Animation(UiTweenKind::Move, &o);
  move.Restart();
  AdvanceSeconds(0.7f);
  move.Restart();
  EXPECT_EQ(o->transform().localPosition, (Vector3{0.5f, 0.5f, 0.5f}));
  // The second restart replaces the running tween, so one is active and not two.
  EXPECT_EQ(Tweens::Of(world()).activeCount(), 1u);
  AdvanceSeconds(0.5f);
  // Counted from the second restart: 0.5 + (1.0 - 0.5) * 0.5 = 0.75.
  EXPECT_NEAR(o->transform().localPosition.x, 0.75f, 1e-4f);
  EXPECT_EQ(move.restartCount(), 2);
}

TEST_F(UiTweensTest, FadeAndFillDriveTheirWidgetsOnTheSameObject) {
  for (UiTweenKind kind : {UiTweenKind::Fade, UiTweenKind::Fill}) {
    Reset();
    GameObject* o = nullptr;
    auto& a = Animation(kind, &o);
    // Kinds with a single value read x, so the target is 0.1.
    a.to = {0.1f, 0.0f, 0.0f};
    a.Restart();
    AdvanceSeconds(1.0f);
    const float value =
        kind == UiTweenKind::Fade ? o->GetComponent<CanvasGroup>()->alpha() : o->GetComponent<Image>()->fillAmount();
    EXPECT_NEAR(value, 0.1f, 1e-6f);
    EXPECT_EQ(o->transform().localScale, Vector3::one());
  }
}

TEST_F(UiTweensTest, PlayOnEnableRestartsWithEveryActivation) {
  GameObject* o = nullptr;
  auto& a = Animation(UiTweenKind::Scale, &o);
  a.playOnEnable = true;
  o->SetActive(false);
  o->SetActive(true);
  o->SetActive(false);
  o->SetActive(true);
  // Each of the two activations restarts it once; the object was already active when the flag was
  // set.
  EXPECT_EQ(a.restartCount(), 2);
}

TEST_F(UiTweensTest, AnAnimationEndsSilentlyWithItsObject) {
  GameObject* o = nullptr;
  Animation(UiTweenKind::Scale, &o).Restart();
  world().DestroyImmediate(*o);
  AdvanceSeconds(1.0f);
  EXPECT_EQ(Tweens::Of(world()).activeCount(), 0u);
}

TEST_F(UiTweensTest, FillTweensStartFromTheCurrentFillAndTheNewestWins) {
  auto& bar = world().CreateGameObject("Bar").AddComponent<Image>();
  bar.SetFillAmount(0.0f);
  TweenFill(bar, 1.0f, 1.0f, Ease::Linear);
  AdvanceSeconds(0.5f);
  ASSERT_NEAR(bar.fillAmount(), 0.5f, 1e-4f);
  // The first tween still has 0.5 s to run towards 1, so for a while both aim at the same bar.
  TweenFill(bar, 0.0f, 1.0f, Ease::OutBounce);
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 1e-4f) << "the new tween starts where the bar is";
  AdvanceSeconds(1.0f);
  EXPECT_NEAR(bar.fillAmount(), 0.0f, 1e-6f) << "the newer tween hands its value last";
}

}  // namespace
