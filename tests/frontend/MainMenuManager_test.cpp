/*
 * Checks the main menu: its start-up work, its refresh when shown again, video rewards, overlays,
 * links and privacy answers. Build makes the advertising and sound services first, then the menu
 * with the panels it opens. Nothing is requested from the ad network until the first step, so
 * tests can change state between Build and Step. Presses go through buttons bound by handler name,
 * and results are read from the simulated network, the recorded application calls, the preferences
 * and the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ads/InGameMarketing.h"
#include "frontend/MainMenuManager.h"
#include "frontend/StoreLinks.h"
#include "platform/services/Application.h"

using namespace platform;

namespace {

class MainMenuTest : public robo::test::MenuFixture {
 protected:
  MainMenuTest() { Build(); }

  void Build(bool showAdPopUp = true) {
    AddInitialisedServices();
    World::Setup setup(world());
    auto& canvas = Object("Canvas");
    panelObject = &Object("MainMenuPanel", &canvas);
    carSelection = &Object("CarSelection", &canvas, false);
    daily = &Object("DailyRewards", &canvas, false);
    privacy = &Object("Privacy", &canvas, false);
    exitPanel = &Object("ExitPanel", &canvas, false);
    // The robot is not a child of the canvas or the panel, so the menu has to show and hide it
    // itself.
    robot = &Object("Robot", nullptr, false);
    coinText = &Widget<Text>("Coins", panelObject);
    // The pop-up starts in the opposite state to the flag, so the test passes only if the menu
    // really sets it.
    popUp = &Widget<InGameMarketing>("PopUp", &canvas, !showAdPopUp);
    menu = &panelObject->AddComponent<MainMenuManager>([&](MainMenuManager& m) {
      m.carSelection = *carSelection;
      m.dailyRewardPanel = *daily;
      m.privacyPolicy = *privacy;
      m.mainMenucoinText = *coinText;
      m.ExitPanel = *exitPanel;
      m.robot = *robot;
      m.inAppAdsPopUp = *popUp;
      m.showAdPopUp = showAdPopUp;
    });
  }

  // Taps a button bound to the handler, as the scene binds them.
  void Press(const std::string& handler) {
    auto& button = Widget<Button>(handler, panelObject);
    button.AddListener(*menu, handler);
    button.Click();
  }

  GameObject* panelObject = nullptr;
  GameObject* carSelection = nullptr;
  GameObject* daily = nullptr;
  GameObject* privacy = nullptr;
  GameObject* exitPanel = nullptr;
  GameObject* robot = nullptr;
  Text* coinText = nullptr;
  InGameMarketing* popUp = nullptr;
  MainMenuManager* menu = nullptr;
};

TEST_F(MainMenuTest, SceneStartLoadsTheVideoShowsTheBannerAndRestoresTheTimeScale) {
  // A stopped clock stands for a scene entered from a paused game; the menu has to set it running
  // again.
  world().time().timeScale = 0.0f;
  Step();
  EXPECT_EQ(world().time().timeScale, 1.0f);
  // This check must abort the test, because the next line reads the first request.
  ASSERT_EQ(net().CountRequests(AdFormat::RewardedVideo), 1u);
  EXPECT_EQ(net().requests().front().adUnitId, MediationSettings::rewardedAdUnitId);
  EXPECT_EQ(net().CountRequests(AdFormat::Banner), 1u);
  EXPECT_EQ(net().CountShows(AdFormat::Banner, MediationSettings::bannerAdUnitId), 1u);
}

TEST_F(MainMenuTest, EnablingShowsRobotCoinsAndThePopUpByItsFlag) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    Reset();
    prefs().SetInt("Coins", 1234);
    Build(show);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_EQ(coinText->text, "1234");
    EXPECT_EQ(popUp->gameObject().activeSelf(), show);
  }
}

TEST_F(MainMenuTest, BackFromCarSelectionRefreshesTheMenuWithoutNewAdRequests) {
  Step();
  Press("StartGame");
  EXPECT_TRUE(carSelection->activeSelf());
  EXPECT_FALSE(panelObject->activeSelf());
  EXPECT_FALSE(robot->activeSelf());
  prefs().SetInt("Coins", 42);
  // The car selection is a bare object here, so no other component could pay for this video and
  // the balance stays at 42.
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 42) << "a disabled main menu pays nothing";

  // Counted after the video, which made a request of its own. From here on, showing the menu again
  // must add none.
  const auto requests = net().requests().size();
  carSelection->SetActive(false);
  panelObject->SetActive(true);
  Step();
  EXPECT_TRUE(robot->activeSelf());
  EXPECT_EQ(coinText->text, "42");
  EXPECT_EQ(net().requests().size(), requests);

  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 142);
  EXPECT_EQ(coinText->text, "142");
}

TEST_F(MainMenuTest, EachCompletedVideoPaysOneHundredOnce) {
  StepFrames(2);  // started, then the video has loaded
  Press("VideoAdReward");
  EXPECT_EQ(PlayerData::Coins(), 500) << "the video loaded at the start is shown";
  // Longer than the 1 s video, so its reward has arrived: 500 starting coins plus 100.
  AdvanceSeconds(1.5f);
  EXPECT_EQ(PlayerData::Coins(), 600);
  EXPECT_EQ(coinText->text, "600");

  net().settings.closeEarly = true;
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 600) << "a video closed early pays nothing";
}

TEST_F(MainMenuTest, VideoButtonWithoutALoadedVideoOnlyClicks) {
  StepFrames(2);
  Press("VideoAdReward");
  // The first press uses up the only loaded video, and by now it has ended, so the second press
  // finds none.
  AdvanceSeconds(2.0f);
  Played();
  Press("VideoAdReward");
  EXPECT_EQ(Played(), std::vector<std::string>{"BtnClick"});
  EXPECT_FALSE(net().rewardedVideoShowing());
  EXPECT_FALSE(log().Contains("Reward based video ad is not ready yet"));
}

TEST_F(MainMenuTest, OverlayAndLinkHandlers) {
  Step();
  Press("OpenDailyRewardPanel");
  EXPECT_TRUE(daily->activeSelf());
  Press("PrivacyPolicy");
  EXPECT_TRUE(privacy->activeSelf());
  Press("ExitBtnClicked");
  EXPECT_TRUE(exitPanel->activeSelf());
  Press("NoBtnClicked");
  EXPECT_FALSE(exitPanel->activeSelf());
  EXPECT_TRUE(panelObject->activeSelf()) << "the overlays open over the main menu";
  Press("MoreGames");
  Press("RateUS");
  EXPECT_EQ(RecordingApplication::Of(world())->openedUrls(),
            (std::vector<std::string>{StoreLinks::Active().developerPage, StoreLinks::Active().gamePage}));
  // The exit button and its "no" answer have been pressed by now, and only "yes" may ask the
  // application to quit.
  EXPECT_EQ(RecordingApplication::Of(world())->quitRequests(), 0);
  Press("YesBtnClicked");
  EXPECT_EQ(RecordingApplication::Of(world())->quitRequests(), 1);
  // One click sound for each of the seven presses above.
  EXPECT_EQ(Played(), std::vector<std::string>(7, "BtnClick"));
}

TEST_F(MainMenuTest, PrivacyAnswersAreStoredAndChangeTheFlagOfLaterRequests) {
  struct Case {
    const char* handler;
    bool consent;
    const char* npa;
  };
  for (const Case c : {Case{"PrivacyYes", true, "0"}, Case{"PrivacyNo", false, "1"}}) {
    SCOPED_TRACE(c.handler);
    Reset();
    Build();
    // Starts from the opposite answer, so the handler has to change the value for the check to
    // pass.
    MediationSettings::userConsent = !c.consent;
    privacy->SetActive(true);
    Press(c.handler);
    // The default of -1 tells a value never written from a stored 0.
    EXPECT_EQ(prefs().GetInt("userConsent", -1), c.consent ? 1 : 0);
    EXPECT_EQ(prefs().GetInt("TermsShown", -1), 1);
    EXPECT_EQ(prefs().unsavedWrites(), 0);
    EXPECT_EQ(MediationSettings::userConsent, c.consent);
    EXPECT_TRUE(log().Contains(MediationSettings::ConsentLine(c.consent)));
    EXPECT_FALSE(privacy->activeSelf());
    EXPECT_EQ(net().initializations().size(), 1u) << "not initialised again";
    // The menu sends its first ad requests in this step, after the answer, so they must already
    // carry the new flag: "0" with consent, "1" without.
    Step();
    EXPECT_EQ(net().requests().back().request.extras.at("npa"), c.npa);
  }
}

}  // namespace
