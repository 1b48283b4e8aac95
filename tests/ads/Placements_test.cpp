/*
 * Plays ad placements against a simulated ad network in a stepped world and checks which
 * interstitials, pop-ups and rewarded videos appear, and when. The tests build objects, let time
 * run with AdvanceSeconds, then read what the network, the plugin's tables or an Activations
 * counter recorded. Table-driven tests call Rebuild at the start of each case so that the counts
 * belong to that case alone. Waiting times are chosen just before and just after a deadline, so
 * both sides of it are checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/AdSettings.h"
#include "ads/InGameMarketing.h"
#include "ads/InGamePopUp.h"
#include "ads/InterstitialPlacements.h"
#include "ads/RewardedAdsCoinGet.h"
#include "ads/counter.h"
#include "platform/services/Application.h"

using namespace platform;
using robo::test::AdsFixture;

namespace {

using M = MediationSettings;

// Counts how often its object is activated.
class Activations : public Behaviour<Activations> {
 public:
  int count = 0;
  void OnEnable() override { ++count; }
};

class PlacementsTest : public AdsFixture {
 protected:
  // Returns a hidden object and hands its counter back through the pointer. The count is cleared
  // after hiding, so an activation during set-up does not count and a test sees only later ones.
  GameObject& Inactive(const std::string& name, Activations** counter) {
    auto& o = world().CreateGameObject(name);
    *counter = &o.AddComponent<Activations>();
    o.SetActive(false);
    (*counter)->count = 0;
    return o;
  }
};

// --- interstitial placements --------------------------------------------------

TEST_F(PlacementsTest, InterstitialPlacementsShowTheirAdWhenEnabledOnly) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> add;
    // Selects the plugin table in which the unit must appear: _interstitialPluginsDict1 for
    // preloading scripts, _interstitialPluginsDict for the simple one.
    bool preloaded;
  };
  const std::vector<Case> cases = {
      {"InterstitailPreLoadEnableAndDisableScript",
       [](GameObject& o) { o.AddComponent<InterstitailPreLoadEnableAndDisableScript>(); }, true},
      {"preload_inter", [](GameObject& o) { o.AddComponent<preload_inter>(); }, true},
      {"InterstitailSimpleEnableAndDisableScript",
       [](GameObject& o) { o.AddComponent<InterstitailSimpleEnableAndDisableScript>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuild();
    // The ad is made far longer than the time this case plays, so it does not end between the
    // checks.
    net().settings.interstitialLength = 100.0f;
    auto& panel = world().CreateGameObject("Panel");
    c.add(panel);
    AdvanceSeconds(0.5f);
    const auto& table = c.preloaded ? AdsPlugin::_interstitialPluginsDict1 : AdsPlugin::_interstitialPluginsDict;
    EXPECT_EQ(table.count(M::interOnSelectionAdUnitId), 1u);
    EXPECT_EQ(net().CountShows(AdFormat::Interstitial, M::interOnSelectionAdUnitId), 1u);
    EXPECT_FALSE(plugin->check);
    panel.SetActive(false);
    AdvanceSeconds(0.5f);
    // Disabling the panel must not ask for another ad, so the single request from enabling it
    // remains.
    EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 1u);
  }
}

TEST_F(PlacementsTest, ButtonsShowPreloadedInterstitialsOfTheirUnits) {
  struct Case {
    const char* handler;
    // Returns the component as its base type, so that one loop can call handlers by name on
    // unrelated classes.
    std::function<Component&(GameObject&)> add;
    std::string unit;
  };
  const std::vector<Case> cases = {
      {"ad", [](GameObject& o) -> Component& { return o.AddComponent<test>(); }, M::interOnGpEndAdUnitId},
      {"ad", [](GameObject& o) -> Component& { return o.AddComponent<InGameMarketing>(); }, M::interOnModeSelection},
      {"ad1", [](GameObject& o) -> Component& { return o.AddComponent<InGameMarketing>(); },
       M::interOnSelectionAdUnitId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    Rebuild();
    Component& button = c.add(world().CreateGameObject("Button"));
    ASSERT_TRUE(button.CallHandler(c.handler));
    AdvanceSeconds(0.5f);
    EXPECT_EQ(AdsPlugin::_interstitialPluginsDict1.count(c.unit), 1u);
    EXPECT_EQ(net().CountShows(AdFormat::Interstitial, c.unit), 1u);
    // The total over all units is also one, which rules out a second ad of another unit beside the
    // expected one.
    EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 1u);
  }
}

TEST_F(PlacementsTest, TheCrossPromotionLinksOpenTheirAddressesAndTheCloseButtonRestoresTime) {
  auto& popup = world().CreateGameObject("PopUp").AddComponent<InGameMarketing>();
  for (const char* link : {"link1", "link2", "link3"}) EXPECT_TRUE(popup.CallHandler(link));
  const auto& expected = AdSettings::Active().crossPromotionAddresses;
  EXPECT_EQ(RecordingApplication::Of(world())->openedUrls(),
            (std::vector<std::string>{expected[0], expected[1], expected[2]}));
  // Time is stopped first because a new world already runs at scale 1, where a handler that did
  // nothing would pass.
  world().time().timeScale = 0.0f;
  EXPECT_TRUE(popup.CallHandler("ResetTimeScale"));
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
}

// --- the pop-up timer ---------------------------------------------------------

TEST_F(PlacementsTest, ThePopUpOpensOncePerThirtySecondsOfRunningGameTime) {
  Activations* opened = nullptr;
  GameObject& popup = Inactive("PopUp", &opened);
  auto& timer = world().CreateGameObject("Timer").AddComponent<InGamePopUp>([&](InGamePopUp& p) { p.popup = popup; });
  (void)timer;
  // Stops 0.15 s short of the 30 s limit; the next 0.3 s carry the clock to 30.15 s and open the
  // pop-up, which also stops game time.
  AdvanceSeconds(29.85f);
  EXPECT_EQ(opened->count, 0);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  AdvanceSeconds(0.3f);
  EXPECT_EQ(opened->count, 1);
  EXPECT_FLOAT_EQ(world().time().timeScale, 0.0f);

  // Left at time scale 0: no further pop-up, however long.
  popup.SetActive(false);
  AdvanceSeconds(600.0f);
  EXPECT_EQ(opened->count, 1);
  EXPECT_FALSE(popup.activeSelf());

  // Closed with half speed: the next 30 s of game time take 60 s.
  world().time().timeScale = 0.5f;
  // At half speed 59.7 s give 29.85 s of game time, just too little; another 0.5 s make it 30.1 s.
  AdvanceSeconds(59.7f);
  EXPECT_EQ(opened->count, 1);
  AdvanceSeconds(0.5f);
  // The second opening can be counted because the pop-up was hidden in between: OnEnable runs only
  // when an inactive object becomes active.
  EXPECT_EQ(opened->count, 2);
  EXPECT_EQ(world().sequences().RunningCount(), 1u);  // one loop, restarted from inside itself
}

TEST_F(PlacementsTest, ThePopUpTimerStopsWithItsObject) {
  Activations* opened = nullptr;
  GameObject& popup = Inactive("PopUp", &opened);
  auto& timerObject = world().CreateGameObject("Timer");
  timerObject.AddComponent<InGamePopUp>([&](InGamePopUp& p) { p.popup = popup; });
  AdvanceSeconds(10.0f);
  timerObject.SetActive(false);
  // With the 10 s already played this makes 70 s, more than two full periods, so a timer that kept
  // running would have opened the pop-up.
  AdvanceSeconds(60.0f);
  EXPECT_EQ(opened->count, 0);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
}

// --- counter ------------------------------------------------------------------

TEST_F(PlacementsTest, TheCrossActivatesTheCutsceneOnceAfterTheSceneStarts) {
  Activations* shown = nullptr;
  GameObject& cutscene = Inactive("Cutscene", &shown);
  auto& cross = world().CreateGameObject("Cross").AddComponent<counter>([&](counter& c) { c.cutscene = cutscene; });
  cross.click_cross();  // not started yet: not armed
  EXPECT_EQ(shown->count, 0);
  // The first step runs the component's start, which arms it by setting check.
  Step();
  EXPECT_TRUE(cross.check);
  for (int tap = 0; tap < 3; ++tap) {
    EXPECT_TRUE(cross.CallHandler("click_cross"));
    // Hiding the cutscene after each tap gives the next tap a chance to activate it again. The
    // count of one therefore shows that the first tap disarmed the cross, not that the cutscene
    // was already visible.
    cutscene.SetActive(false);
  }
  EXPECT_EQ(shown->count, 1);
  EXPECT_FALSE(cross.check);
}

// --- the rewarded-video button ------------------------------------------------

class RewardButtonTest : public PlacementsTest {
 protected:
  RewardButtonTest() { Build(); }
  // Kept apart from the constructor so that a test can call Rebuild, change the network settings
  // and then create the objects again.
  void Build() {
    buttonObject = &Inactive("RewardButton", &shown);
    holder = &world().CreateGameObject("Panel");
    button = &holder->AddComponent<RewardedAdsCoinGet>(
        [&](RewardedAdsCoinGet& r) { r.rewardButton = buttonObject->transform(); });
  }
  bool Visible() const { return buttonObject->activeSelf(); }

  // These pointers refer to objects in the current world. After Rebuild they must be set again
  // through Build before anything uses them.
  GameObject* buttonObject = nullptr;
  GameObject* holder = nullptr;
  Activations* shown = nullptr;
  RewardedAdsCoinGet* button = nullptr;
};

TEST_F(RewardButtonTest, EnablingSubscribesAndRequestsAVideoDisablingUnsubscribes) {
  EXPECT_EQ(plugin->onCompleteRewardedVideo.Count(), 1u);
  ASSERT_EQ(net().requests().size(), 1u);
  EXPECT_EQ(net().requests()[0].adUnitId, M::rewardedAdUnitId);
  // Two rounds of disabling and enabling show that subscriptions do not pile up: the count returns
  // to one each time, not to two or three.
  for (int i = 0; i < 2; ++i) {
    holder->SetActive(false);
    EXPECT_EQ(plugin->onCompleteRewardedVideo.Count(), 0u);
    holder->SetActive(true);
    EXPECT_EQ(plugin->onCompleteRewardedVideo.Count(), 1u);
  }
  holder->SetActive(false);
  EXPECT_TRUE(plugin->onCompleteRewardedVideo.empty());
}

TEST_F(RewardButtonTest, TheButtonAppearsAtTheFirstPollAfterAVideoIsAvailable) {
  Rebuild();
  // Must be set before Build, because enabling the component requests a video straight away. With
  // every request failing, the polls of the next 3.5 s find nothing.
  net().settings.failureRate = 1.0f;
  Build();
  world().time().timeScale = 0.0f;  // polling runs on real time
  AdvanceSeconds(3.5f);
  EXPECT_FALSE(Visible());
  net().settings.failureRate = 0.0f;
  plugin->requestRewardedVideo(M::rewardedAdUnitId);  // loaded in the next frame
  // The clock now stands at 3.85 s, between the polls at 3 s and 4 s, so the video is available
  // while the button is still hidden. The following 0.2 s reach 4.05 s and pass the poll.
  AdvanceSeconds(0.35f);
  ASSERT_TRUE(plugin->rewardedAvailable());
  EXPECT_FALSE(Visible());  // polls fall on whole seconds
  AdvanceSeconds(0.2f);
  EXPECT_TRUE(Visible());
  EXPECT_FALSE(button->check);
  EXPECT_EQ(shown->count, 1);
  AdvanceSeconds(5.0f);
  EXPECT_EQ(shown->count, 1);  // polling ended
  EXPECT_EQ(world().sequences().RunningCount(), 0u);
}

TEST_F(RewardButtonTest, AfterAVideoTheButtonStaysHiddenForFiveSecondsThenComesBack) {
  net().settings.videoLength = 2.0f;
  // Just past the first poll at 1 s, which finds the video requested on enabling.
  AdvanceSeconds(1.05f);
  ASSERT_TRUE(Visible());
  EXPECT_TRUE(button->CallHandler("ShowRewardedVideo"));
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(button->check);
  EXPECT_EQ(net().CountShows(AdFormat::RewardedVideo), 1u);
  // The 2 s video is over by now, but the button's own wait of 5 s is not, so neither a new
  // request nor the button may appear.
  AdvanceSeconds(4.9f);
  EXPECT_FALSE(Visible());
  EXPECT_EQ(net().CountRequests(AdFormat::RewardedVideo), 1u);
  AdvanceSeconds(0.2f);  // 5 s: armed again and a new video requested
  EXPECT_TRUE(button->check);
  EXPECT_EQ(net().CountRequests(AdFormat::RewardedVideo), 2u);
  EXPECT_FALSE(Visible());
  // Arming does not show the button by itself; it takes the next poll, one second later, to find
  // the new video.
  AdvanceSeconds(1.0f);
  EXPECT_TRUE(Visible());
}

TEST_F(RewardButtonTest, TheCompletionHandlerPaysNothingAndVideoAdLoadedShowsTheButton) {
  plugin->onCompleteRewardedVideo.Raise();
  EXPECT_TRUE(prefs().values().size() == 1u);  // only the ad switch
  // No time has passed since Build, so no poll can have shown the button; the handler does it
  // directly.
  EXPECT_TRUE(button->CallHandler("VideoAdLoaded"));
  EXPECT_TRUE(Visible());
}

}  // namespace
