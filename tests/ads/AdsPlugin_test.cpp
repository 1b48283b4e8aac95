/*
 * Drives the ad service against a simulated network and checks the requests, shows and log lines
 * that result. The fixture supplies a world with an initialised service, and tests that need other
 * start conditions reset the world and build a service of their own. Outcomes of loads arrive only
 * as the world advances, so the usual order is request, step, show and then enough time for the ad
 * to end. The settings and the tables of banners and interstitials are reached statically, whereas
 * the one-shot flag and the reward event are reached through the service object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/AdSettings.h"
#include "platform/services/Permissions.h"
#include "platform/presentation/Renderer.h"
#include "platform/presentation/UI.h"

using namespace platform;
using robo::test::AdsFixture;

namespace {

using M = MediationSettings;

class AdsPluginTest : public AdsFixture {};

// --- settings and start-up ----------------------------------------------------

TEST_F(AdsPluginTest, SettingsShareTheTwoPairsAndHaveTheNetworksIdShape) {
  EXPECT_EQ(M::interOnPauseAdUnitId, M::interOnGpEndAdUnitId);
  EXPECT_EQ(M::ExtraBigbannerRightAdUnitId, M::bigBannerAdUnitId);
  // Takes one id from each shared pair, so seven entries stand for nine settings and the loop
  // below can demand that they all differ.
  const std::vector<std::string> distinct{M::bannerAdUnitId,       M::bigBannerAdUnitId,   M::interOnModeSelection,
                                          M::interOnSelectionAdUnitId, M::interOnGpEndAdUnitId, M::rewardedAdUnitId,
                                          M::ExtraBigbannerLeftAdUnitId};
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    // Only the shape is checked: the prefix has 11 characters and the 16 digits after it put the
    // slash at index 27.
    EXPECT_EQ(distinct[i].size(), std::string("ca-app-pub-0000000000000000/0000000000").size()) << distinct[i];
    EXPECT_EQ(distinct[i].rfind("ca-app-pub-", 0), 0u);
    EXPECT_EQ(distinct[i][27], '/');
    // Stopping below i compares each pair once and never an id with itself.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(distinct[i], distinct[j]);
  }
  // The application id has the same prefix length, but a tilde stands where the unit ids have a
  // slash.
  EXPECT_EQ(M::applicationId[27], '~');
  EXPECT_TRUE(M::rectangleAdUnitId.empty());
  EXPECT_FALSE(M::userConsent);

  // Two filled fields have to reach four ids, because each of them feeds both members of a shared
  // pair.
  AdSettings release;
  release.adUnitB = "ca-app-pub-1234567890123456/1111111111";
  release.adUnitE = "ca-app-pub-1234567890123456/5555555555";
  AdSettings::Apply(release);
  EXPECT_EQ(M::ExtraBigbannerRightAdUnitId, release.adUnitB);
  EXPECT_EQ(M::bigBannerAdUnitId, release.adUnitB);
  EXPECT_EQ(M::interOnPauseAdUnitId, release.adUnitE);
  EXPECT_EQ(M::interOnGpEndAdUnitId, release.adUnitE);
}

TEST_F(AdsPluginTest, TheFirstServiceStaysForTheRunAndALaterOneRemovesItself) {
  // Each scene brings a service of its own, so loading both offers two rivals to the one the
  // fixture has already made.
  world().SetBuildList(BuildList{
      {"Start", [](World& w) { w.CreateGameObject("Ads (scene)").AddComponent<AdsPlugin>(); }},
      {"MainMenu", [](World& w) { w.CreateGameObject("Ads (menu)").AddComponent<AdsPlugin>(); }},
  });
  EXPECT_EQ(AdsPlugin::Instance(), plugin);
  world().LoadScene(0);
  world().LoadScene(1);
  // The count is taken after a frame, which leaves room for removals that are deferred.
  Step();
  EXPECT_EQ(AdsPlugin::Instance(), plugin);
  EXPECT_EQ(world().FindObjectsOfType<AdsPlugin>().size(), 1u);
  EXPECT_EQ(plugin->gameObject().residence(), Residence::Persistent);
}

TEST_F(AdsPluginTest, InstanceFindsAServiceNotYetCreated) {
  // The reset starts a fresh world without a service, so this test uses only the one it builds and
  // not the fixture's `plugin`.
  Reset();
  AdsPlugin* found = nullptr;
  world().SetBuildList(BuildList{{"Start", [&](World& w) {
    w.CreateGameObject("Ads").AddComponent<AdsPlugin>();
    found = AdsPlugin::Instance();  // during the build, before any Awake
  }}});
  world().LoadScene(0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(AdsPlugin::Instance(), found);
  EXPECT_EQ(found->gameObject().residence(), Residence::Persistent);
  EXPECT_TRUE(found->IsAlive());  // it did not take itself for a duplicate
}

TEST_F(AdsPluginTest, InitialisationAsksForMissingPermissionsThenStartsTheNetwork) {
  struct Case {
    std::vector<std::string> granted;
    bool consent;
    std::vector<std::string> requested;
  };
  const std::string read = "android.permission.READ_EXTERNAL_STORAGE";
  const std::string write = "android.permission.WRITE_EXTERNAL_STORAGE";
  // With nothing granted both permissions are requested, read before write; with read granted only
  // write is; with both granted the list stays empty. Consent varies along with them, so both of
  // its values pass through initialisation.
  for (const Case& c : {Case{{}, true, {read, write}}, Case{{read}, false, {write}}, Case{{read, write}, true, {}}}) {
    SCOPED_TRACE(c.requested.size());
    Reset();
    auto& permissions = *SimulatedPermissions::Of(world());
    for (const auto& p : c.granted) permissions.granted.insert(p);
    auto& ads = world().CreateGameObject("Ads").AddComponent<AdsPlugin>();
    ads.initiliazePlugin(c.consent);
    EXPECT_EQ(permissions.requests(), c.requested);
    EXPECT_EQ(M::userConsent, c.consent);
    EXPECT_EQ(net().initializations(), std::vector<std::string>{M::applicationId});
    // The network is told the consent choice in either case, a refusal included.
    EXPECT_EQ(net().consents(), std::vector<bool>{c.consent});
    // The rewarded ad has its nonzero id straight after initialisation, before the test has
    // requested a video.
    EXPECT_NE(ads.rewardedAd, 0u);
    const std::string line = std::string("initiliazePlugin with consent: ") + (c.consent ? "True" : "False");
    EXPECT_TRUE(log().Contains(line));
    // The flag changed from its start value only when consent was given.
    EXPECT_EQ(log().Count(M::ConsentLine(c.consent)), c.consent ? 1u : 0u);
  }
}

TEST_F(AdsPluginTest, SettingTheConsentFlagWritesTheConsentLine) {
  // The fixture initialised with consent false and then cleared the log. Both calls therefore
  // change the flag, and the two entries are theirs alone.
  M::SetUserConsent(true);
  M::SetUserConsent(false);
  ASSERT_EQ(log().entries().size(), 2u);
  EXPECT_EQ(log().entries()[0].message, "***** Setting User Consent For Brevaxo: True *****");
  EXPECT_EQ(log().entries()[1].message, "***** Setting User Consent For Brevaxo: False *****");
}

// --- the remote ad gate -------------------------------------------------------

TEST_F(AdsPluginTest, WithoutTheRemoteSwitchOnlyRewardedVideosWork) {
  // Here -1 means that the key is never stored. The value 2 shows that the gate opens for exactly
  // 1 and not for just any nonzero number.
  for (int stored : {-1, 0, 2}) {
    SCOPED_TRACE(stored);
    Reset();
    net().settings.latency = 0.0f;
    if (stored >= 0) prefs().SetInt("RemoteConfigCheck", stored);
    auto& ads = world().CreateGameObject("Ads").AddComponent<AdsPlugin>();
    ads.initiliazePlugin(true);
    const std::string unit = "ca-app-pub-0000000000000000/0000000099";
    ads.requestBannerAd();
    ads.showBannerAd();
    ads.requestBigBannerAd();
    ads.showBigBannerAd();
    ads.requestExtraBigBannerAdLeft();
    ads.requestExtraBigBannerAdRight();
    ads.requestExtraBigBannerAdLeftWithID(unit);
    ads.requestExtraBigBannerAdRightWithID(unit);
    ads.requestGameBanner(unit);
    ads.showBannerAd(unit);
    ads.requestInterstitialAd(M::interOnSelectionAdUnitId);
    ads.showInterstitialAd(M::interOnSelectionAdUnitId);
    ads.requestInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
    ads.showInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
    ads.requestRewardedVideo(M::rewardedAdUnitId);
    // Two seconds also give a show that polls for its ad time to come through, so the empty lists
    // below cover late effects as well.
    AdvanceSeconds(2.0f);
    EXPECT_TRUE(net().banners().empty());
    EXPECT_TRUE(net().interstitials().empty());
    EXPECT_FALSE(ads.check);
    EXPECT_TRUE(AdsPlugin::_bannerPluginsDict.empty());
    // Of all the calls above, only the rewarded request reaches the network.
    ASSERT_EQ(net().requests().size(), 1u);
    EXPECT_EQ(net().requests()[0].format, AdFormat::RewardedVideo);
    EXPECT_TRUE(ads.rewardedAvailable());
    ads.showRewardedVideo();
    EXPECT_EQ(net().CountShows(AdFormat::RewardedVideo), 1u);
    EXPECT_EQ(net().shows().size(), 1u);
  }
}

// --- banners ----------------------------------------------------------------

TEST_F(AdsPluginTest, EachBannerRequestUsesItsUnitSizeAndPosition) {
  const std::string own = "ca-app-pub-0000000000000000/0000000042";
  struct Case {
    const char* name;
    std::function<void(AdsPlugin&)> request;
    std::string expected;
  };
  // Each row pairs one request method with the single line the network must report for it. The
  // last three rows use the same unit, which works because every row starts from a reset world;
  // otherwise the second of them would find a banner already there.
  const std::vector<Case> cases = {
      {"requestBannerAd", [](AdsPlugin& a) { a.requestBannerAd(); }, M::bannerAdUnitId + " smart Top"},
      {"requestBigBannerAd", [](AdsPlugin& a) { a.requestBigBannerAd(); }, M::bigBannerAdUnitId + " 80x50 Top"},
      {"requestExtraBigBannerAdLeft", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeft(); },
       M::ExtraBigbannerLeftAdUnitId + " 300x40 BottomLeft"},
      {"requestExtraBigBannerAdRight", [](AdsPlugin& a) { a.requestExtraBigBannerAdRight(); },
       M::ExtraBigbannerRightAdUnitId + " 250x250 BottomRight"},
      {"requestExtraBigBannerAdLeftWithID", [&](AdsPlugin& a) { a.requestExtraBigBannerAdLeftWithID(own); },
       own + " 300x40 BottomLeft"},
      {"requestExtraBigBannerAdRightWithID", [&](AdsPlugin& a) { a.requestExtraBigBannerAdRightWithID(own); },
       own + " 300x40 BottomRight"},
      {"requestGameBanner", [&](AdsPlugin& a) { a.requestGameBanner(own); }, own + " 300x40 BottomLeft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    net().settings.latency = 0.0f;
    AllowAds(true);
    auto& ads = world().CreateGameObject("Ads").AddComponent<AdsPlugin>();
    ads.initiliazePlugin(false);
    c.request(ads);
    c.request(ads);  // a second request for the unit does nothing
    EXPECT_EQ(Banners(), std::vector<std::string>{c.expected});
    EXPECT_EQ(net().CountRequests(AdFormat::Banner), 1u);
    Step();
    EXPECT_TRUE(net().banners()[0].displayed());  // displayed once loaded
  }
}

TEST_F(AdsPluginTest, TheBigAndTheRightExtraBannerAreOneBannerWhicheverComesFirst) {
  for (bool bigFirst : {true, false}) {
    SCOPED_TRACE(bigFirst ? "big first" : "right extra first");
    Reset();
    net().settings.latency = 0.0f;
    AllowAds(true);
    auto& ads = world().CreateGameObject("Ads").AddComponent<AdsPlugin>();
    ads.initiliazePlugin(false);
    if (bigFirst) {
      ads.requestBigBannerAd();
      ads.requestExtraBigBannerAdRight();
    } else {
      ads.requestExtraBigBannerAdRight();
      ads.requestBigBannerAd();
    }
    // Both placements use one unit id and a second request for a unit is dropped, so whichever
    // comes first fixes size and position: 80x50 at the top for the big banner, 250x250 at the
    // bottom right for the extra one.
    EXPECT_EQ(Banners(), std::vector<std::string>{M::bigBannerAdUnitId +
                                                  (bigFirst ? " 80x50 Top" : " 250x250 BottomRight")});
    Step();
    // The calls cross over on purpose: what one placement hides the other must be able to show,
    // since both act on the same banner.
    ads.hideExtraBigBannerAdRight();
    EXPECT_FALSE(Displayed(M::bigBannerAdUnitId));
    ads.showBigBannerAd();
    EXPECT_TRUE(Displayed(M::bigBannerAdUnitId));
    ads.hideBigBannerAd();
    ads.showExtraBigBannerAdRight();
    EXPECT_TRUE(Displayed(M::bigBannerAdUnitId));
  }
}

TEST_F(AdsPluginTest, ShowAndHideActOnlyOnABannerOfTheUnit) {
  // Before a request there is no banner for these units, and a show must not create one, not even
  // for a unit passed in by the caller.
  plugin->showBannerAd();
  plugin->hideBannerAd();
  plugin->showBannerAd("ca-app-pub-0000000000000000/0000000077");
  EXPECT_TRUE(net().banners().empty());
  EXPECT_TRUE(net().shows().empty());

  plugin->requestBannerAd();
  plugin->hideBannerAd();  // hidden before it has loaded: stays hidden when it loads
  Step();
  EXPECT_FALSE(Displayed(M::bannerAdUnitId));
  plugin->showBannerAd();
  EXPECT_TRUE(Displayed(M::bannerAdUnitId));
}

TEST_F(AdsPluginTest, ABannerThatFailsToLoadIsOnlyLogged) {
  // A fill rate of zero makes the load end with "No fill", while the failure rate used in other
  // tests ends it with "Internal error".
  net().settings.fillRate = 0.0f;
  plugin->requestBannerAd();
  // This show comes before the outcome is known and must not make the banner appear once the load
  // has failed.
  plugin->showBannerAd();
  Step();
  EXPECT_FALSE(Displayed(M::bannerAdUnitId));
  EXPECT_TRUE(log().Contains("HandleAdFailedToLoad event received with message: No fill"));
  plugin->requestBannerAd();  // the unit keeps its banner: no new request
  AdvanceSeconds(1.0f);
  EXPECT_EQ(net().CountRequests(AdFormat::Banner), 1u);
}

// --- requests -----------------------------------------------------------------

TEST_F(AdsPluginTest, EveryRequestCarriesTheKeywordAndTheConsentMarkerOfItsMoment) {
  // Sends four requests in a fixed order, which the index arithmetic at the end relies on. The
  // round makes the unit new each time (round 0 ends in 10, round 1 in 11), because a unit that
  // already has a banner or a loaded interstitial would send nothing.
  auto requestAll = [&](int round) {
    const std::string unit = "ca-app-pub-0000000000000000/00000001" + std::to_string(10 + round);
    plugin->requestGameBanner(unit);
    plugin->requestInterstitialAd(unit);
    // A preloaded request sets this flag and is ignored while it is set. The ad is not shown here,
    // which would clear it, so the flag is cleared by hand or the later rounds would lose a
    // request.
    plugin->check = false;
    plugin->requestInterstitialPreLoadAd(unit + "p");
    plugin->requestRewardedVideo(M::rewardedAdUnitId);
  };
  // Half a second lets the video finish within the one second that `watch` advances.
  net().settings.videoLength = 0.5f;
  auto watch = [&] {  // uses the loaded video up, so the next request loads anew
    Step();
    plugin->showRewardedVideo();
    AdvanceSeconds(1.0f);
  };
  requestAll(0);  // consent refused at start-up
  watch();
  M::SetUserConsent(true);
  requestAll(1);
  watch();
  M::SetUserConsent(false);
  requestAll(2);

  const auto& requests = net().requests();
  ASSERT_EQ(requests.size(), 12u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].request.keywords, std::vector<std::string>{"game"});
    // Indexes 4 to 7 belong to the second round, the one made with consent: 4 / 4 and 7 / 4 both
    // give 1. Those four carry "0", and the rounds before and after carry "1".
    EXPECT_EQ(requests[i].request.extras.at("npa"), (i / 4 == 1) ? "0" : "1");
  }
}

// --- plain interstitials ------------------------------------------------------

TEST_F(AdsPluginTest, InterstitialRequestsKeepALoadedAdAndReplaceOneStillLoading) {
  // With a full second of latency the second request surely finds the first ad still loading.
  net().settings.latency = 1.0f;
  const std::string& unit = M::interOnSelectionAdUnitId;
  plugin->requestInterstitialAd(unit);
  EXPECT_TRUE(log().Contains("requestInterstitialAd(): with AdUnit: " + unit));
  // The id is copied out because the table's entry for this unit is about to be replaced.
  const AdId first = AdsPlugin::_interstitialPluginsDict.at(unit);
  plugin->requestInterstitialAd(unit);  // not loaded yet: discarded, made anew
  const AdId second = AdsPlugin::_interstitialPluginsDict.at(unit);
  EXPECT_NE(first, second);
  EXPECT_TRUE(net().interstitials()[0].destroyed);
  EXPECT_EQ(log().Count("requestInterstitialAd(): with AdUnit: " + unit), 2u);
  // 1.1 seconds pass the one-second latency of the replacement, so the next request meets a loaded
  // ad.
  AdvanceSeconds(1.1f);
  plugin->requestInterstitialAd(unit);  // loaded: kept
  EXPECT_EQ(AdsPlugin::_interstitialPluginsDict.at(unit), second);
  EXPECT_TRUE(log().Contains("requestInterstitialAd(): isLoaded True"));
  // The first request and its replacement make two; the third reached the network no more.
  EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 2u);
}

TEST_F(AdsPluginTest, AShowWaitsOnScaledTimeForTheAdToLoad) {
  // The ad needs 0.35 seconds, so the show right after the request comes too early and has to
  // poll.
  net().settings.latency = 0.35f;
  const std::string& unit = M::interOnSelectionAdUnitId;
  plugin->requestInterstitialAd(unit);
  plugin->showInterstitialAd(unit);
  EXPECT_TRUE(log().Contains("Interstitial video ad is not ready yet"));
  world().time().timeScale = 0.0f;  // the polling holds
  // The network goes on loading while scaled time stands still. The ad is therefore ready after
  // these two seconds, yet the poller has not moved on to show it.
  AdvanceSeconds(2.0f);
  EXPECT_TRUE(net().IsInterstitialLoaded(AdsPlugin::_interstitialPluginsDict.at(unit)));
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 0u);
  world().time().timeScale = 1.0f;
  // One frame with scaled time running again is enough for the poller to find the ad and show it.
  StepFrames(1);
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial, unit), 1u);
  EXPECT_EQ(plugin->_tempid, unit);
  AdvanceSeconds(2.0f);
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 1u);  // the poller ended
}

TEST_F(AdsPluginTest, AClosedPlainInterstitialIsRequestedAgainForTheLastShownUnit) {
  net().settings.interstitialLength = 3.0f;
  const std::string& unit = M::interOnSelectionAdUnitId;
  plugin->requestInterstitialAd(unit);
  // The ad loads in this step, so the show below takes the direct path, without the "not ready"
  // line.
  Step();
  plugin->showInterstitialAd(unit);
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial, unit), 1u);
  EXPECT_FALSE(log().Contains("Interstitial video ad is not ready yet"));
  // 3.1 seconds pass the ad's three-second length, so it has closed. The second request counted
  // below comes from the service itself.
  AdvanceSeconds(3.1f);
  EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 2u);
  EXPECT_EQ(net().requests().back().adUnitId, unit);
}

TEST_F(AdsPluginTest, APlainInterstitialThatFailsIsOnlyLogged) {
  net().settings.failureRate = 1.0f;
  plugin->requestInterstitialAd(M::interOnModeSelection);
  Step();
  EXPECT_TRUE(log().Contains("HandleInterstitialFailedToLoad event received with message: Internal error"));
  // The extra second shows that no retry follows, unlike the failure of a preloaded interstitial.
  AdvanceSeconds(1.0f);
  EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 1u);
  EXPECT_FALSE(plugin->check);
}

// --- preloaded interstitials --------------------------------------------------

TEST_F(AdsPluginTest, TheOneShotFlagPairsEachPreloadedRequestWithOneShow) {
  const std::string& a = M::interOnGpEndAdUnitId;
  const std::string& b = M::interOnModeSelection;
  plugin->showInterstitialPreLoadAd(a);  // no request before: nothing
  EXPECT_TRUE(log().entries().empty());

  plugin->requestInterstitialPreLoadAd(a);
  EXPECT_TRUE(plugin->check);
  plugin->requestInterstitialPreLoadAd(b);  // flag still set: ignored entirely
  EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 1u);
  // Preloaded ads have a table of their own. The refused unit must not appear in it, and the plain
  // table stays empty throughout.
  EXPECT_EQ(AdsPlugin::_interstitialPluginsDict1.count(b), 0u);
  EXPECT_TRUE(AdsPlugin::_interstitialPluginsDict.empty());
  Step();
  plugin->showInterstitialPreLoadAd(a);
  EXPECT_FALSE(plugin->check);
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial, a), 1u);
  plugin->showInterstitialPreLoadAd(a);  // flag cleared: nothing
  Step();
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 1u);
  EXPECT_EQ(plugin->_tempidPreLoad, a);
}

TEST_F(AdsPluginTest, TheOverlayIsShownForOneRealSecondAroundAPreloadedAd) {
  for (bool renderer : {true, false}) {
    SCOPED_TRACE(renderer ? "drawn by a renderer" : "drawn by a UI image");
    Rebuild();
    auto& loader = world().CreateGameObject("Loader", &plugin->transform());
    // Both branches are cast to the common base, because a conditional expression cannot otherwise
    // yield one reference for two unrelated component types.
    Component& drawing = renderer ? static_cast<Component&>(loader.AddComponent<Renderer>())
                                  : static_cast<Component&>(loader.AddComponent<Image>());
    // The drawing component and the overlay both start switched off, so finding them on later
    // proves that the show did it.
    drawing.SetEnabled(false);
    auto& overlay = world().CreateGameObject("Overlay", &loader.transform());
    overlay.SetActive(false);
    plugin->Loader = loader;

    plugin->requestInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
    Step();
    world().time().timeScale = 0.0f;  // the overlay's second is real time
    plugin->showInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
    EXPECT_TRUE(log().Contains("   Name iss Loader"));
    EXPECT_TRUE(drawing.enabled());
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 1u);
    // 0.9 seconds still lie within the overlay's second; the 0.2 added below make 1.1 and pass its
    // end.
    AdvanceSeconds(0.9f);
    EXPECT_TRUE(overlay.activeSelf());
    AdvanceSeconds(0.2f);
    EXPECT_FALSE(drawing.enabled());
    EXPECT_FALSE(overlay.activeSelf());
  }
}

TEST_F(AdsPluginTest, APreloadedShowWithoutALoaderStillShowsTheAd) {
  // The quarter second of latency makes the show wait, so the path without a loader is tested
  // together with the polling.
  net().settings.latency = 0.25f;
  plugin->requestInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
  plugin->showInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
  EXPECT_TRUE(log().Contains("Interstitial video ad is not ready yet"));
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial), 0u);
  AdvanceSeconds(0.5f);
  // The text is matched only up to the space before the name, as there is no loader to name.
  EXPECT_TRUE(log().Contains("   Name iss "));
  EXPECT_EQ(net().CountShows(AdFormat::Interstitial, M::interOnGpEndAdUnitId), 1u);
}

TEST_F(AdsPluginTest, APreloadedAdThatFailsIsRequestedAgainForTheSelectionUnit) {
  net().settings.failureRate = 1.0f;
  plugin->requestInterstitialPreLoadAd(M::interOnGpEndAdUnitId);
  plugin->showInterstitialPreLoadAd(M::interOnGpEndAdUnitId);  // clears the flag
  // The request made above still fails in the step below although the rate is zero by then. The
  // new rate is in place before the retry goes out.
  net().settings.failureRate = 0.0f;
  Step();
  EXPECT_TRUE(log().Contains("HandleInterstitialFailedToLoad event received with message: Internal error"));
  ASSERT_EQ(net().CountRequests(AdFormat::Interstitial), 2u);
  EXPECT_EQ(net().requests().back().adUnitId, M::interOnSelectionAdUnitId);
  EXPECT_TRUE(plugin->check);  // the retry took the flag

  // A failure while the flag is set: the retry is ignored.
  net().settings.failureRate = 1.0f;
  // The retry left the flag set, which would block this request. The request then sets it again
  // itself, so it is set when the failure arrives.
  plugin->check = false;
  plugin->requestInterstitialPreLoadAd(M::interOnModeSelection);
  Step();
  // Two earlier requests and this one make three, so the failure added no retry.
  EXPECT_EQ(net().CountRequests(AdFormat::Interstitial), 3u);
}

// --- rewarded videos ----------------------------------------------------------

class Payer : public Behaviour<Payer> {
 public:
  // Points to a list owned by the test. It must be set before `Paid` runs, which writes through
  // it.
  std::vector<std::string>* calls = nullptr;
  // Makes the payer unsubscribe from inside its own call, while the event is still being raised.
  bool leaveOnCall = false;
  void Paid() {
    calls->push_back(name());
    if (leaveOnCall) AdsPlugin::Instance()->onCompleteRewardedVideo.Remove<&Payer::Paid>(*this);
  }
};

// Adds subscribers and a complete viewing to the ad tests. Every payer writes its name to the
// shared `calls` list, so the list shows who was called, how often and in which order.
class RewardedTest : public AdsPluginTest {
 protected:
  Payer& Subscribe(const std::string& name, bool leave = false) {
    // The setup function fills in the fields while the component is being added and the
    // subscription comes last, so no payer is subscribed without a list to write to.
    auto& p = world().CreateGameObject(name).AddComponent<Payer>([&](Payer& payer) {
      payer.calls = &calls;
      payer.leaveOnCall = leave;
    });
    plugin->onCompleteRewardedVideo.Add<&Payer::Paid>(p);
    return p;
  }
  // Loads and shows one video, then waits 0.2 seconds beyond its length, for example 5.2 seconds
  // for a length of 5, so that reward and closing have both happened. Tests that want another
  // length or an early close must set it first.
  void WatchOne() {
    plugin->requestRewardedVideo(M::rewardedAdUnitId);
    Step();
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(plugin->rewardedAvailable());
    plugin->showRewardedVideo();
    AdvanceSeconds(net().settings.videoLength + 0.2f);
  }
  std::vector<std::string> calls;
};

TEST_F(RewardedTest, AWatchedVideoRaisesTheEventOnceInSubscriptionOrder) {
  net().settings.videoLength = 5.0f;
  Subscribe("first");
  Subscribe("second");
  EXPECT_FALSE(plugin->rewardedAvailable());
  WatchOne();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(log().Contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
  EXPECT_TRUE(log().Contains("HandleRewardBasedVideoClosed event received"));
  EXPECT_FALSE(plugin->rewardedAvailable());  // no next video until asked
  EXPECT_EQ(net().CountRequests(AdFormat::RewardedVideo), 1u);
}

TEST_F(RewardedTest, AVideoClosedEarlyPaysNothing) {
  net().settings.closeEarly = true;
  Subscribe("first");
  WatchOne();
  EXPECT_TRUE(calls.empty());
  // The closing is reported here as well, so payment must depend on the reward and not on the
  // video having closed.
  EXPECT_TRUE(log().Contains("HandleRewardBasedVideoClosed event received"));
}

TEST_F(RewardedTest, ASubscriberLeavingDuringTheEventDoesNotMakeAnotherMissIt) {
  net().settings.videoLength = 1.0f;
  // The leaver subscribes first, so it removes itself while the other payer is still waiting for
  // its call.
  Subscribe("leaver", true);
  Subscribe("stayer");
  WatchOne();
  EXPECT_EQ(calls, (std::vector<std::string>{"leaver", "stayer"}));
  // A second viewing with an empty list shows that the removal lasted and that the event still
  // reaches the other payer.
  calls.clear();
  WatchOne();
  EXPECT_EQ(calls, (std::vector<std::string>{"stayer"}));
}

TEST_F(RewardedTest, RequestsAndShowsOfVideosThatAreNotThere) {
  net().settings.failureRate = 1.0f;
  // Nothing has been requested yet, so the show can only write the line checked below.
  plugin->showRewardedVideo();
  EXPECT_TRUE(log().Contains("Reward based video ad is not ready yet"));
  plugin->requestRewardedVideo(M::rewardedAdUnitId);
  Step();
  EXPECT_TRUE(log().Contains("HandleRewardBasedVideoFailedToLoad event received with message: Internal error"));
  EXPECT_FALSE(plugin->rewardedAvailable());

  net().settings.failureRate = 0.0f;
  plugin->requestRewardedVideo(M::rewardedAdUnitId);
  Step();
  plugin->requestRewardedVideo(M::rewardedAdUnitId);  // already loaded: no new load
  // The failed request and the successful one make two; asking again with a video loaded adds
  // none.
  EXPECT_EQ(net().CountRequests(AdFormat::RewardedVideo), 2u);
  EXPECT_TRUE(net().shows().empty());
}

// --- hide all / show all ------------------------------------------------------

TEST_F(AdsPluginTest, HideAllAndShowAllWithNothingListedDoNothing) {
  // No placement is registered in this test, so both calls have nobody to notify.
  AdsPlugin::hideAllAds();
  AdsPlugin::showAllAds();
  EXPECT_TRUE(log().entries().empty());
  EXPECT_TRUE(net().shows().empty());
}

}  // namespace
