/*
 * Exercises the simulated ad network through a listener that writes each event down as text. A
 * load or show call only schedules its outcome, and stepping the world delivers it, at the
 * earliest in the next frame. The settings control latency, fill, failure and ad lengths, while
 * the seed makes random outcomes repeatable. The tests therefore create an ad, load it, step, and
 * then compare the recorded lines with the network's own state. Fixture, network and recorder are
 * tied together by Install, which can be called again to get a fresh network in the same world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/AdNetwork.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Records every event as a line, with the frame it arrived in.
class Recorder : public IAdNetworkListener {
 public:
  std::vector<std::string> lines;
  // Must be set before the first event, because Add reads the frame number through it without a
  // check.
  World* world = nullptr;
  // Runs after the line has been stored, so a callback that looks at lines already finds the new
  // one there.
  std::function<void(const std::string&)> onLine;

  void Add(std::string line) {
    line += " @" + std::to_string(world->time().frameCount());
    lines.push_back(line);
    if (onLine) onLine(line);
  }
  void OnBannerLoaded(AdId id) override { Add("banner loaded " + std::to_string(id)); }
  void OnBannerFailedToLoad(AdId id, std::string_view m) override {
    Add("banner failed " + std::to_string(id) + " " + std::string(m));
  }
  void OnInterstitialLoaded(AdId id) override { Add("inter loaded " + std::to_string(id)); }
  void OnInterstitialFailedToLoad(AdId id, std::string_view m) override {
    Add("inter failed " + std::to_string(id) + " " + std::string(m));
  }
  void OnInterstitialClosed(AdId id) override { Add("inter closed " + std::to_string(id)); }
  void OnRewardedVideoLoaded(AdId) override { Add("video loaded"); }
  void OnRewardedVideoFailedToLoad(AdId, std::string_view m) override { Add("video failed " + std::string(m)); }
  void OnRewardedVideoRewarded(AdId, const AdReward& r) override {
    Add("video reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
  }
  void OnRewardedVideoClosed(AdId) override { Add("video closed"); }
};

class AdNetworkTest : public robo::test::WorldFixture {
 protected:
  AdNetworkTest() { Install(7); }
  // Replaces the world's network and connects the recorder to the new one. Lines recorded earlier
  // stay, so a test that installs twice has to clear them itself.
  void Install(std::uint64_t seed) {
    network = std::make_shared<SimulatedAdNetwork>(world(), seed);
    world().services().Set<IAdNetwork>(network);
    recorder.world = &world();
    network->SetListener(&recorder);
  }
  AdRequest Request(const char* npa = "1") {
    AdRequest r;
    r.keywords = {"game"};
    r.extras["npa"] = npa;
    return r;
  }

  std::shared_ptr<SimulatedAdNetwork> network;
  Recorder recorder;
};

TEST_F(AdNetworkTest, TheDefaultIsASimulatedNetworkInstalledOnce) {
  // Takes out the network set by the fixture, so that the next lookup has to create the default.
  world().services().Remove<IAdNetwork>();
  IAdNetwork& first = AdNetworkService(world());
  EXPECT_EQ(&first, &AdNetworkService(world()));
  EXPECT_NE(SimulatedAdNetwork::Of(world()), nullptr);
}

TEST_F(AdNetworkTest, OutcomesArriveAfterTheLatencyOnRealTimeNeverInsideTheCall) {
  network->settings.latency = 0.3f;
  world().time().timeScale = 0.0f;  // latency is real time
  AdId banner = network->CreateBanner("u", AdSize{300, 40}, AdPosition::Top);
  network->LoadBanner(banner, Request());
  EXPECT_TRUE(recorder.lines.empty());
  EXPECT_FALSE(network->IsBannerDisplayed("u"));
  // At 0.1 s a frame, two frames make 0.2 s, still short of the 0.3 s latency; the third delivers
  // the event, hence \"@3\".
  StepFrames(2);
  EXPECT_TRUE(recorder.lines.empty());
  Step();
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"banner loaded " + std::to_string(banner) + " @3"}));
  EXPECT_TRUE(network->IsBannerDisplayed("u"));

  network->settings.latency = 0.0f;
  AdId inter = network->CreateInterstitial("i");
  network->LoadInterstitial(inter, Request());
  EXPECT_FALSE(network->IsInterstitialLoaded(inter));
  EXPECT_EQ(recorder.lines.size(), 1u);
  Step();  // even without latency: the next frame
  EXPECT_TRUE(network->IsInterstitialLoaded(inter));
  EXPECT_EQ(recorder.lines.back(), "inter loaded " + std::to_string(inter) + " @4");
}

TEST_F(AdNetworkTest, EventsMadeWhileDeliveringWaitForTheNextFrame) {
  network->settings.latency = 0.0f;
  // Makes every load fail, so each delivered event leads to exactly one new load in the callback.
  network->settings.failureRate = 1.0f;
  AdId inter = network->CreateInterstitial("i");
  recorder.onLine = [&](const std::string&) {
    // The size check ends the chain: loads follow the first and second lines, but not the third.
    // Each one is delivered a frame later, which gives frames 1, 2 and 3.
    if (recorder.lines.size() < 3) network->LoadInterstitial(inter, Request());
  };
  network->LoadInterstitial(inter, Request());
  StepFrames(3);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"inter failed 1 Internal error @1", "inter failed 1 Internal error @2",
                                                      "inter failed 1 Internal error @3"}));
}

TEST_F(AdNetworkTest, FillAndFailureRatesDecideLoadsDeterministicallyFromTheSeed) {
  struct Case {
    float fill, failure;
    const char* only;  // expected outcome of every load, or null for a mix
  };
  for (const Case& c : {Case{1.0f, 0.0f, "loaded"}, Case{0.0f, 0.0f, "No fill"}, Case{1.0f, 1.0f, "Internal error"},
                        Case{0.5f, 0.0f, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.fill) + " " + std::to_string(c.failure));
    // Does one full run of 40 banner loads on a new network and returns the banner states followed
    // by the event texts. Equal seeds must return equal lists.
    auto outcomes = [&](std::uint64_t seed) {
      Install(seed);
      network->settings.latency = 0.0f;
      network->settings.fillRate = c.fill;
      network->settings.failureRate = c.failure;
      for (int i = 0; i < 40; ++i) network->LoadBanner(network->CreateBanner("u" + std::to_string(i), {}, {}), Request());
      // Drops the lines of the run before, which used the same recorder.
      recorder.lines.clear();
      Step();
      std::vector<std::string> out;
      for (const auto& b : network->banners()) out.push_back(b.loaded ? "loaded" : "not");
      // The frame is cut off because the world keeps counting between runs, so equal outcomes
      // would otherwise differ in their \"@\" part.
      for (const auto& l : recorder.lines) out.push_back(l.substr(0, l.find(" @")));
      return out;
    };
    const auto first = outcomes(11);
    EXPECT_EQ(first, outcomes(11));
    if (c.only) {
      // These are the lines of the second run with seed 11.
      for (const auto& l : recorder.lines) EXPECT_NE(l.find(c.only), std::string::npos) << l;
    } else {
      EXPECT_NE(first, outcomes(12));
      std::size_t loaded = 0;
      // Counts the banners of the latest run, the one with seed 12.
      for (const auto& b : network->banners()) loaded += b.loaded ? 1 : 0;
      // A fill rate of one half should load about 20 of 40; the limits are wide, so they check for
      // a real mix and not for an exact share.
      EXPECT_GT(loaded, 5u);
      EXPECT_LT(loaded, 35u);
    }
  }
}

TEST_F(AdNetworkTest, ABannerIsDisplayedOnceLoadedUnlessHidden) {
  network->settings.latency = 0.0f;
  AdId shown = network->CreateBanner("shown", {}, AdPosition::Top);
  AdId hidden = network->CreateBanner("hidden", {}, AdPosition::Bottom);
  network->LoadBanner(shown, Request());
  network->LoadBanner(hidden, Request());
  // Hidden while its load is still pending, and the load must not bring it up.
  network->HideBanner(hidden);
  Step();
  EXPECT_TRUE(network->IsBannerDisplayed("shown"));
  EXPECT_FALSE(network->IsBannerDisplayed("hidden"));
  network->ShowBanner(hidden);
  network->HideBanner(shown);
  EXPECT_TRUE(network->IsBannerDisplayed("hidden"));
  EXPECT_FALSE(network->IsBannerDisplayed("shown"));
  EXPECT_EQ(network->CountShows(AdFormat::Banner), 1u);
}

TEST_F(AdNetworkTest, AShownInterstitialIsUsedUpAndClosesAfterItsLength) {
  network->settings.latency = 0.0f;
  network->settings.interstitialLength = 2.0f;
  AdId inter = network->CreateInterstitial("i");
  network->ShowInterstitial(inter);  // not loaded: nothing
  EXPECT_EQ(network->CountShows(AdFormat::Interstitial), 0u);
  network->LoadInterstitial(inter, Request());
  Step();
  network->ShowInterstitial(inter);
  EXPECT_FALSE(network->IsInterstitialLoaded(inter));
  EXPECT_EQ(network->CountShows(AdFormat::Interstitial, "i"), 1u);
  // 1.9 s is just short of the 2 s length, so the load is still the only event; the next 0.2 s go
  // past the end.
  AdvanceSeconds(1.9f);
  EXPECT_EQ(recorder.lines.size(), 1u);
  AdvanceSeconds(0.2f);
  EXPECT_EQ(recorder.lines.back().substr(0, 12), "inter closed");
}

TEST_F(AdNetworkTest, ADestroyedInterstitialReportsNothingMore) {
  network->settings.latency = 0.5f;
  AdId inter = network->CreateInterstitial("i");
  network->LoadInterstitial(inter, Request());
  // Destroyed with the load still pending. Waiting 1 s, twice the latency, would show a late
  // event.
  network->DestroyInterstitial(inter);
  AdvanceSeconds(1.0f);
  EXPECT_TRUE(recorder.lines.empty());
  EXPECT_FALSE(network->IsInterstitialLoaded(inter));
}

TEST_F(AdNetworkTest, RewardedVideoPaysAfterItsLengthOrClosesEarlyUnpaid) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "closed early" : "watched");
    Install(3);
    network->settings.latency = 0.0f;
    network->settings.videoLength = 10.0f;
    network->settings.closeEarly = early;
    AdId channel = network->PrepareRewardedVideo();
    // Preparing again returns the same id, so there is one rewarded channel.
    EXPECT_EQ(channel, network->PrepareRewardedVideo());
    network->LoadRewardedVideo(channel, Request(), "f");
    Step();
    ASSERT_TRUE(network->IsRewardedVideoLoaded(channel));
    network->ShowRewardedVideo(channel);
    EXPECT_FALSE(network->IsRewardedVideoLoaded(channel));
    EXPECT_TRUE(network->rewardedVideoShowing());
    recorder.lines.clear();
    // Nothing may arrive in the first 4.9 s, even when the video is closed early. The 5.2 s that
    // follow bring the total to 10.1 s, past the full 10.
    AdvanceSeconds(4.9f);
    EXPECT_TRUE(recorder.lines.empty());
    AdvanceSeconds(5.2f);
    std::vector<std::string> got;
    for (const auto& l : recorder.lines) got.push_back(l.substr(0, l.find(" @")));
    // A watched video pays before it reports closing; one closed early reports only the closing.
    if (early)
      EXPECT_EQ(got, (std::vector<std::string>{"video closed"}));
    else
      EXPECT_EQ(got, (std::vector<std::string>{"video reward 10 coins", "video closed"}));
    EXPECT_FALSE(network->rewardedVideoShowing());
  }
}

TEST_F(AdNetworkTest, ARewardedLoadReplacesOneInProgress) {
  network->settings.latency = 1.0f;
  AdId channel = network->PrepareRewardedVideo();
  network->LoadRewardedVideo(channel, Request("1"), "f");
  AdvanceSeconds(0.5f);
  network->LoadRewardedVideo(channel, Request("0"), "f");
  // The first load was due at 1.0 s and the second at 1.5 s. Waiting until 2.5 s covers both, so a
  // single line means the first was dropped.
  AdvanceSeconds(2.0f);
  EXPECT_EQ(recorder.lines.size(), 1u);
  // The request log keeps both loads, including the replaced one.
  ASSERT_EQ(network->requests().size(), 2u);
  EXPECT_EQ(network->requests()[1].request.extras.at("npa"), "0");
  EXPECT_EQ(network->requests()[1].format, AdFormat::RewardedVideo);
}

TEST_F(AdNetworkTest, ADestroyedListenerObjectHearsNothing) {
  // Being a component, this listener is destroyed together with its object, while the network was
  // given only its address.
  class ObjectListener : public Behaviour<ObjectListener>, public IAdNetworkListener {
   public:
    int loads = 0;
    void OnBannerLoaded(AdId) override { ++loads; }
  };
  auto& listener = world().CreateGameObject("listener").AddComponent<ObjectListener>();
  network->SetListener(&listener);
  network->settings.latency = 0.0f;
  network->LoadBanner(network->CreateBanner("a", {}, {}), Request());
  Step();
  EXPECT_EQ(listener.loads, 1);
  world().DestroyImmediate(listener.gameObject());
  network->LoadBanner(network->CreateBanner("b", {}, {}), Request());
  Step();  // must not touch the destroyed listener
  // The load still completes although nobody is listening any more.
  EXPECT_TRUE(network->IsBannerDisplayed("b"));
}

}  // namespace
