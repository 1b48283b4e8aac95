/*
 * Checks how placement components turn the enabling and disabling of their object into showing and
 * hiding a banner. A table lists the flag-driven placements with the banner each uses and whether
 * it joins the hide-all and show-all events. Two tests rebuild the world for each row they run,
 * and the last one puts all rows into a single world with ads switched off. Results are read from
 * the simulated network and from the number of registered handlers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/AdsActivatorDeActovatorScript.h"
#include "ads/BannerPlacements.h"

using namespace platform;
using robo::test::AdsFixture;

namespace {

using M = MediationSettings;

const std::string kOwnUnit = "ca-app-pub-0000000000000000/0000000123";

class BannerPlacementsTest : public AdsFixture {
 protected:
  // Placements join and leave the two events as a pair, so both counts must agree at every call
  // and one number can stand for both.
  std::size_t Registered() {
    EXPECT_EQ(AdsPlugin::HideAllAds.Count(), AdsPlugin::ShowAllAds.Count());
    return AdsPlugin::HideAllAds.Count();
  }
};

struct FlagCase {
  const char* name;
  // The flag field is named differently from one component to another, so each row brings its own
  // function to set it.
  std::function<void(GameObject&, bool)> add;
  std::string banner;  // "unit size position" of the one banner it uses
  bool registers;
};

// Builds the table anew on each call, so the unit ids are those in the settings at that moment.
std::vector<FlagCase> FlagCases() {
  return {
      {"Banner1EnableAndDisableScript",
       [](GameObject& o, bool f) { o.AddComponent<Banner1EnableAndDisableScript>([&](auto& c) { c.ShowBanner = f; }); },
       M::bannerAdUnitId + " smart Top", false},
      {"Banner2EnableAndDisableScript",
       [](GameObject& o, bool f) {
         o.AddComponent<Banner2EnableAndDisableScript>([&](auto& c) { c.ShowBigBanner = f; });
       },
       M::bigBannerAdUnitId + " 80x50 Top", true},
      {"ExtraBigBannerLeftEnableAndDisableScript",
       [](GameObject& o, bool f) {
         o.AddComponent<ExtraBigBannerLeftEnableAndDisableScript>([&](auto& c) { c.ShowExtraBigBanner = f; });
       },
       M::ExtraBigbannerLeftAdUnitId + " 300x40 BottomLeft", true},
      {"ExtraBigBannerRightEnableAndDisableScript",
       [](GameObject& o, bool f) {
         o.AddComponent<ExtraBigBannerRightEnableAndDisableScript>([&](auto& c) { c.ShowExtraBigBanner = f; });
       },
       M::ExtraBigbannerRightAdUnitId + " 250x250 BottomRight", true},
      {"extraBigBannerWithIDLeftEnableDisable",
       [](GameObject& o, bool f) {
         o.AddComponent<extraBigBannerWithIDLeftEnableDisable>([&](auto& c) {
           c.ShowExtraBigBanner = f;
           c.ID = kOwnUnit;
         });
       },
       kOwnUnit + " 300x40 BottomRight", true},
      {"extraBigBannerWithIDRightEnableDisable",
       [](GameObject& o, bool f) {
         o.AddComponent<extraBigBannerWithIDRightEnableDisable>([&](auto& c) {
           c.ShowExtraBigBanner = f;
           c.ID = kOwnUnit;
         });
       },
       kOwnUnit + " 300x40 BottomLeft", true},
  };
}

TEST_F(BannerPlacementsTest, AFlagShowsWhileEnabledOrWhileDisabledAndRegistrationFollowsEnabling) {
  for (const FlagCase& c : FlagCases()) {
    for (bool flag : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (flag ? " true" : " false"));
      Rebuild();
      // The unit is the text before the first space of the expected line.
      const std::string unit = c.banner.substr(0, c.banner.find(' '));
      auto& panel = world().CreateGameObject("Panel");
      c.add(panel, flag);
      const std::size_t pair = c.registers ? 1u : 0u;
      // The second round enables the object again. It must behave as in the first and reuse the
      // banner, since a single line is expected after both rounds.
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) panel.SetActive(true);
        Step();
        // A true flag shows the banner while the object is enabled, a false one while it is
        // disabled; the handlers are registered only while it is enabled, whatever the flag.
        EXPECT_EQ(Displayed(unit), flag);
        EXPECT_EQ(Registered(), pair);
        panel.SetActive(false);
        Step();
        EXPECT_EQ(Displayed(unit), !flag);
        EXPECT_EQ(Registered(), 0u);
      }
      EXPECT_EQ(Banners(), std::vector<std::string>{c.banner});
    }
  }
}

TEST_F(BannerPlacementsTest, RegisteredHandlersShowAndHideTheirBannerWhateverTheFlag) {
  for (const FlagCase& c : FlagCases()) {
    if (!c.registers) continue;
    SCOPED_TRACE(c.name);
    Rebuild();
    const std::string unit = c.banner.substr(0, c.banner.find(' '));
    auto& panel = world().CreateGameObject("Panel");
    c.add(panel, true);
    Step();
    // The panel stays enabled from here on, so both changes come from the events alone.
    AdsPlugin::hideAllAds();
    EXPECT_FALSE(Displayed(unit));
    AdsPlugin::showAllAds();
    EXPECT_TRUE(Displayed(unit));
  }
}

TEST_F(BannerPlacementsTest, TheStandardBannerPlacementDoesNotRegister) {
  auto& panel = world().CreateGameObject("Panel");
  auto& placement = panel.AddComponent<Banner1EnableAndDisableScript>([](auto& c) { c.ShowBanner = true; });
  Step();
  EXPECT_EQ(Registered(), 0u);
  placement.HideAd();  // does nothing
  AdsPlugin::hideAllAds();
  EXPECT_TRUE(Displayed(M::bannerAdUnitId));
}

TEST_F(BannerPlacementsTest, TheHideAllSwitchHidesRegisteredBannersAndShowsThemAllAgain) {
  auto& standard = world().CreateGameObject("Standard");
  standard.AddComponent<Banner1EnableAndDisableScript>([](auto& c) { c.ShowBanner = true; });
  auto& left = world().CreateGameObject("Left");
  left.AddComponent<ExtraBigBannerLeftEnableAndDisableScript>([](auto& c) { c.ShowExtraBigBanner = true; });
  // A big banner placement with its flag false: shown while disabled, hidden once enabled again.
  auto& big = world().CreateGameObject("Big");
  big.AddComponent<Banner2EnableAndDisableScript>([](auto& c) { c.ShowBigBanner = false; });
  // Disabling is what makes a placement with a false flag bring up its banner. Without this detour
  // there would be no big banner for the show-all event to act on.
  big.SetActive(false);
  Step();
  big.SetActive(true);
  Step();
  ASSERT_FALSE(Displayed(M::bigBannerAdUnitId));
  ASSERT_TRUE(Displayed(M::ExtraBigbannerLeftAdUnitId));

  auto& blocker = world().CreateGameObject("Blocker");
  // The switch hides the banners as soon as it is added, so no step is needed before the checks;
  // switching its object off below acts just as directly.
  blocker.AddComponent<AdsActivatorDeActovatorScript>();
  EXPECT_FALSE(Displayed(M::ExtraBigbannerLeftAdUnitId));
  EXPECT_FALSE(Displayed(M::bigBannerAdUnitId));
  EXPECT_TRUE(Displayed(M::bannerAdUnitId));  // not registered: untouched

  blocker.SetActive(false);
  EXPECT_TRUE(Displayed(M::ExtraBigbannerLeftAdUnitId));
  EXPECT_TRUE(Displayed(M::bigBannerAdUnitId));  // shown although its flag is false
}

TEST_F(BannerPlacementsTest, TheRightBigBannerShowsWhileEnabled) {
  auto& panel = world().CreateGameObject("Panel");
  panel.AddComponent<BigBannerRight>();
  Step();
  EXPECT_EQ(Banners(), std::vector<std::string>{M::ExtraBigbannerRightAdUnitId + " 250x250 BottomRight"});
  EXPECT_TRUE(Displayed(M::ExtraBigbannerRightAdUnitId));
  EXPECT_EQ(Registered(), 0u);
  panel.SetActive(false);
  EXPECT_FALSE(Displayed(M::ExtraBigbannerRightAdUnitId));
}

TEST_F(BannerPlacementsTest, TheGameplayBannerFollowsItsTwoChecks) {
  struct Case {
    bool enableCheck, disableCheck;
  };
  // The first check decides about the time enabled, the second about the time disabled. True and
  // false show the banner and then hide it, true and true keep it visible throughout, and with
  // both false no banner is even requested.
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.enableCheck) + std::to_string(c.disableCheck));
    Rebuild();
    auto& panel = world().CreateGameObject("Panel");
    panel.AddComponent<BannerGamePlayEnable>([&](auto& g) {
      g.ID = kOwnUnit;
      g.EnableCheck = c.enableCheck;
      g.DisableCheck = c.disableCheck;
    });
    Step();
    EXPECT_EQ(Displayed(kOwnUnit), c.enableCheck);
    panel.SetActive(false);
    Step();
    EXPECT_EQ(Displayed(kOwnUnit), c.disableCheck);
    if (c.enableCheck || c.disableCheck)
      EXPECT_EQ(Banners(), std::vector<std::string>{kOwnUnit + " 300x40 BottomLeft"});
    else
      EXPECT_TRUE(Banners().empty());
    EXPECT_EQ(Registered(), 0u);
  }
}

TEST_F(BannerPlacementsTest, PlacementsDoNothingWhileAdsAreSwitchedOff) {
  AllowAds(false);
  // The gate is closed before the first placement is added, and all placements then share this one
  // world.
  for (const FlagCase& c : FlagCases()) {
    auto& panel = world().CreateGameObject(c.name);
    c.add(panel, true);
    // Going off and on again runs both the disable and the enable path of each placement.
    panel.SetActive(false);
    panel.SetActive(true);
  }
  // Adding the switch and then disabling it covers hiding as well as showing.
  world().CreateGameObject("Blocker").AddComponent<AdsActivatorDeActovatorScript>().SetEnabled(false);
  // The second of waiting lets delayed work come through before the network is found untouched.
  AdvanceSeconds(1.0f);
  EXPECT_TRUE(net().banners().empty());
  EXPECT_TRUE(net().shows().empty());
}

}  // namespace
