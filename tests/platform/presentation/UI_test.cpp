/*
 * Covers the widgets' value limits and the way a button click reaches bound handlers. A binding
 * names a listener component and a handler by string, with an optional argument; Click looks the
 * handler up and runs the bindings in the order they were added. The listeners write each call
 * into one list owned by the fixture, so the tests can compare the order across several objects.
 * The rest checks what keeps a click from getting through: the button's own state, an input
 * blocker, a bad binding or the button's destruction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/presentation/UI.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Listener : public Behaviour<Listener> {
 public:
  std::vector<std::string>* calls = nullptr;
  // When set, Ping destroys this object in the middle of a click.
  Ref<GameObject> destroyOnPing;

  void Ping() {
    calls->push_back(name() + ".Ping");
    // The call is recorded first, so it shows in the list even if the destruction ends the click.
    if (destroyOnPing) world().DestroyImmediate(*destroyOnPing);
  }
  void Take(int value) { calls->push_back(name() + ".Take " + std::to_string(value)); }

  const HandlerTable* Handlers() const override {
    // The table is static, so all listeners share one; a handler can be bound by name only if it
    // is listed here.
    static const HandlerTable table{{PLATFORM_HANDLER(Listener, Ping), PLATFORM_HANDLER(Listener, Take)}};
    return &table;
  }
};

class UITest : public robo::test::WorldFixture {
 protected:
  Listener& MakeListener(const std::string& name) {
    // The calls pointer is set while the component is being added, because Ping and Take use it
    // without a null check.
    return world().CreateGameObject(name).AddComponent<Listener>([&](Listener& l) { l.calls = &calls; });
  }
  Button& MakeButton() { return world().CreateGameObject("Button").AddComponent<Button>(); }

  std::vector<std::string> calls;
};

TEST_F(UITest, FillAmountAndAlphaStayWithinZeroToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in, out;
  };
  auto& image = world().CreateGameObject("Bar").AddComponent<Image>();
  auto& group = world().CreateGameObject("Group").AddComponent<CanvasGroup>();
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
  // NaN needs its own case because comparisons with it are false, so a simple clamp could let it
  // through; here it must become 0.
  for (Case c : {Case{0.3f, 0.3f}, Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{nan, 0.0f}, Case{1.0f, 1.0f}}) {
    SCOPED_TRACE(c.in);
    image.SetFillAmount(c.in);
    group.SetAlpha(c.in);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.out);
    EXPECT_FLOAT_EQ(group.alpha(), c.out);
  }
}

TEST_F(UITest, ClickCallsTheBoundHandlersInOrder) {
  auto& a = MakeListener("A");
  auto& b = MakeListener("B");
  auto& button = MakeButton();
  button.AddListener(b, "Take", 3);
  button.AddListener(a, "Ping");
  button.AddListener(b, "Ping");
  button.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"B.Take 3", "A.Ping", "B.Ping"}));
}

TEST_F(UITest, ClickIsIgnoredWhenTheButtonCannotBeTapped) {
  auto& a = MakeListener("A");
  auto& button = MakeButton();
  button.AddListener(a, "Ping");
  button.interactable = false;
  button.Click();
  button.interactable = true;
  button.SetEnabled(false);
  button.Click();
  button.SetEnabled(true);
  button.gameObject().SetActive(false);
  button.Click();
  // Three clicks were dropped, one each for not interactable, disabled and inactive. The click
  // below shows that the binding itself survived.
  EXPECT_TRUE(calls.empty());
  button.gameObject().SetActive(true);
  button.Click();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(UITest, AnActiveInputBlockerTakesTheTapsOfButtonsOutsideIt) {
  auto& a = MakeListener("A");
  auto& below = MakeButton();
  below.AddListener(a, "Take", 1);
  GameObject& cover = world().CreateGameObject("Cover");
  auto& blocker = cover.AddComponent<InputBlocker>();
  // This button is a child of the cover, so the blocker does not count as covering it.
  auto& onCover = world().CreateGameObject("OnCover", &cover.transform()).AddComponent<Button>();
  onCover.AddListener(a, "Take", 2);
  EXPECT_EQ(InputBlocker::Covering(below), &blocker);
  EXPECT_EQ(InputBlocker::Covering(onCover), nullptr);
  below.Click();
  onCover.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Take 2"}));
  // Disabling the blocker and deactivating its object are tested apart; either one lets the tap
  // through.
  blocker.SetEnabled(false);
  below.Click();
  blocker.SetEnabled(true);
  cover.SetActive(false);
  below.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Take 2", "A.Take 1", "A.Take 1"}));
}

TEST_F(UITest, BadBindingsAreReportedAndTheRestStillRun) {
  auto& a = MakeListener("A");
  auto& gone = MakeListener("Gone");
  auto& button = MakeButton();
  button.AddListener(gone, "Ping");
  button.AddListener(a, "NoSuchHandler");
  button.AddListener(a, "Take", std::string("x"));
  button.AddListener(a, "Ping");
  world().DestroyImmediate(gone.gameObject());
  button.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Ping"}));
  // One warning for each bad binding: the destroyed listener, the unknown handler name and the
  // string given to a handler that takes an int.
  EXPECT_EQ(log().CountLevel(LogLevel::Warning), 3u);
}

TEST_F(UITest, AHandlerThatDestroysTheButtonEndsTheClick) {
  auto& a = MakeListener("A");
  auto& button = MakeButton();
  a.destroyOnPing = button.gameObject();
  button.AddListener(a, "Ping");
  button.AddListener(a, "Take", 1);
  button.Click();
  // Take was bound second and must not run, since the button that held the binding is gone.
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Ping"}));
}

}  // namespace
