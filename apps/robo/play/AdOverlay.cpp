/*
 * Stands between the game and the simulated ad network: calls go in to the inner network, its
 * events come back here first and then go on to the game's listener. On the way it records which
 * banners, interstitial and video are on screen, and DrawAds paints from that record alone. An
 * interstitial closed by a key takes a second path, where the game's event comes from a frame hook
 * and the network's own close is swallowed.
 */
#include "apps/robo/play/AdOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace robo::play {

using platform::AdId;

// Seeding draws one number from the world's random generator, so creating this object shifts the
// numbers drawn after it.
ScreenAdNetwork::ScreenAdNetwork(platform::World& world, platform::SimulatedAdNetwork::Settings settings)
    : world_(world), inner_(std::make_unique<platform::SimulatedAdNetwork>(world, world.random().NextU64())) {
  inner_->settings = settings;
  inner_->SetListener(this);
  hook_ = world.AddFrameHook(platform::FramePhase::Services, [this] { DeliverEarlyCloses(); });
}

ScreenAdNetwork::~ScreenAdNetwork() {
  // The hook captures this object, so it must go before the object does. If the world is no longer
  // the current one, it is left untouched.
  if (platform::World::CurrentOrNull() == &world_) world_.RemoveFrameHook(hook_);
}

ScreenAdNetwork& ScreenAdNetwork::Install(platform::World& world, platform::SimulatedAdNetwork::Settings settings) {
  auto made = std::make_shared<ScreenAdNetwork>(world, settings);
  // The reference is taken before the pointer is moved into the services, which own the object
  // from then on; it is valid only while they keep it.
  ScreenAdNetwork& ref = *made;
  world.services().Set<platform::IAdNetwork>(std::move(made));
  return ref;
}

// When the listener is also a platform::Object, a Ref to it is kept so that listener() can tell
// when it is gone. Any other listener is used unchecked and must outlive its registration. Null
// clears both.
void ScreenAdNetwork::SetListener(platform::IAdNetworkListener* listener) {
  listener_ = listener;
  auto* object = dynamic_cast<platform::Object*>(listener);
  listenerIsObject_ = object != nullptr;
  listenerObject_ = object;
}

platform::IAdNetworkListener* ScreenAdNetwork::listener() const {
  if (listenerIsObject_ && !listenerObject_) return nullptr;
  return listener_;
}

AdId ScreenAdNetwork::CreateBanner(std::string_view adUnitId, platform::AdSize size, platform::AdPosition position) {
  AdId id = inner_->CreateBanner(adUnitId, size, position);
  // Id 0 means no banner was created, so nothing is recorded.
  if (id != 0) banners_.push_back(Banner{id, std::string(adUnitId), position});
  return id;
}

void ScreenAdNetwork::LoadBanner(AdId banner, const platform::AdRequest& request) { inner_->LoadBanner(banner, request); }

void ScreenAdNetwork::ShowBanner(AdId banner) {
  inner_->ShowBanner(banner);
  for (auto& b : banners_)
    if (b.id == banner) b.hidden = false;
}

// Hiding is tracked apart from loading, so a banner hidden before its load finishes stays off the
// screen when it arrives.
void ScreenAdNetwork::HideBanner(AdId banner) {
  inner_->HideBanner(banner);
  for (auto& b : banners_)
    if (b.id == banner) b.hidden = true;
}

void ScreenAdNetwork::ShowInterstitial(AdId id) {
  // Asked before the call, because showing the ad may change the answer. An ad that wasn't loaded
  // raises no overlay.
  bool loaded = inner_->IsInterstitialLoaded(id);
  inner_->ShowInterstitial(id);
  if (loaded) {
    interstitial_ = id;
    interstitialShownAt_ = world_.time().realNow();
  }
}

void ScreenAdNetwork::ShowRewardedVideo(AdId channel) {
  bool loaded = inner_->IsRewardedVideoLoaded(channel);
  inner_->ShowRewardedVideo(channel);
  if (loaded) {
    rewardedShowing_ = true;
    rewardedShownAt_ = world_.time().realNow();
  }
}

std::vector<ScreenAdNetwork::ShownBanner> ScreenAdNetwork::displayedBanners() const {
  std::vector<ShownBanner> out;
  for (const auto& b : banners_)
    if (b.loaded && !b.hidden) out.push_back(ShownBanner{b.id, b.adUnitId, b.position});
  return out;
}

float ScreenAdNetwork::interstitialSecondsLeft() const {
  if (!interstitial_) return 0.0f;
  double elapsed = platform::MicrosToSeconds(world_.time().realNow() - interstitialShownAt_);
  // With a length of 5 s and 2 s elapsed this gives 3; once the time is up it stays at 0 until the
  // close event arrives.
  return std::max(0.0f, inner_->settings.interstitialLength - static_cast<float>(elapsed));
}

float ScreenAdNetwork::rewardedSecondsLeft() const {
  if (!rewardedShowing_) return 0.0f;
  double elapsed = platform::MicrosToSeconds(world_.time().realNow() - rewardedShownAt_);
  return std::max(0.0f, inner_->settings.videoLength - static_cast<float>(elapsed));
}

// The id goes into two lists: closeQueued_ makes the hook tell the game, closedEarly_ makes the
// network's later close be ignored. Clearing interstitial_ removes the overlay at once, so a
// second key press returns false.
bool ScreenAdNetwork::CloseInterstitial() {
  if (!interstitial_) return false;
  closedEarly_.push_back(interstitial_);
  closeQueued_.push_back(interstitial_);
  interstitial_ = 0;
  return true;
}

void ScreenAdNetwork::DeliverEarlyCloses() {
  if (closeQueued_.empty()) return;
  std::vector<AdId> due;
  // The queue is emptied before any listener runs, since a listener may close another ad and add
  // to it; that one waits for the next pass. The listener is looked up again for each id because a
  // callback may replace it.
  due.swap(closeQueued_);
  for (AdId id : due)
    if (auto* l = listener()) l->OnInterstitialClosed(id);
}

void ScreenAdNetwork::OnBannerLoaded(AdId banner) {
  for (auto& b : banners_)
    if (b.id == banner) b.loaded = true;
  if (auto* l = listener()) l->OnBannerLoaded(banner);
}

void ScreenAdNetwork::OnBannerFailedToLoad(AdId banner, std::string_view message) {
  if (auto* l = listener()) l->OnBannerFailedToLoad(banner, message);
}

void ScreenAdNetwork::OnInterstitialLoaded(AdId id) {
  if (auto* l = listener()) l->OnInterstitialLoaded(id);
}

void ScreenAdNetwork::OnInterstitialFailedToLoad(AdId id, std::string_view message) {
  if (auto* l = listener()) l->OnInterstitialFailedToLoad(id, message);
}

void ScreenAdNetwork::OnInterstitialClosed(AdId id) {
  // One entry is used up per close, so a later showing of the same id is reported normally.
  if (auto it = std::find(closedEarly_.begin(), closedEarly_.end(), id); it != closedEarly_.end()) {
    closedEarly_.erase(it);
    return;
  }
  // Compared by id, so a close for one ad doesn't take down the overlay of another.
  if (interstitial_ == id) interstitial_ = 0;
  if (auto* l = listener()) l->OnInterstitialClosed(id);
}

void ScreenAdNetwork::OnRewardedVideoLoaded(AdId channel) {
  if (auto* l = listener()) l->OnRewardedVideoLoaded(channel);
}

void ScreenAdNetwork::OnRewardedVideoFailedToLoad(AdId channel, std::string_view message) {
  if (auto* l = listener()) l->OnRewardedVideoFailedToLoad(channel, message);
}

void ScreenAdNetwork::OnRewardedVideoRewarded(AdId channel, const platform::AdReward& reward) {
  if (auto* l = listener()) l->OnRewardedVideoRewarded(channel, reward);
}

void ScreenAdNetwork::OnRewardedVideoClosed(AdId channel) {
  // Cleared before the listener is told, so a video it starts from within the callback keeps its
  // overlay.
  rewardedShowing_ = false;
  if (auto* l = listener()) l->OnRewardedVideoClosed(channel);
}

void DrawAds(Surface& s, const ScreenAdNetwork& ads, const Glyphs& g) {
  auto banners = ads.displayedBanners();
  if (!banners.empty()) {
    std::string line = " AD ";
    for (const auto& b : banners) line += fmt::format(" | banner {} ({})", b.adUnitId, platform::ToString(b.position));
    s.Fill(0, 0, s.width(), 1, U' ', Style{Colour::Default, Colour::Yellow});
    s.PutClipped(0, 0, line, s.width(), Style{Colour::Default, Colour::Yellow, true});
  }
  auto overlay = [&](std::string_view title, std::string_view line1, std::string_view line2, Colour bg) {
    // On an 80 by 24 surface the box is 60 wide at column 10, row 7. A narrower surface keeps
    // about two columns free on each side, and the row never goes below 1, which leaves the banner
    // line visible.
    int w = std::min(s.width() - 4, 60), h = 9;
    int x = (s.width() - w) / 2, y = std::max(1, (s.height() - h) / 2);
    s.Fill(0, 1, s.width(), s.height() - 1, g.shadeMedium, Style{Colour::Default, Colour::Default, false, false, true});
    s.Box(x, y, w, h, g, title, Style{Colour::White, bg, true});
    s.Fill(x + 1, y + 1, w - 2, h - 2, U' ', Style{Colour::White, bg});
    s.PutClipped(x + 3, y + 3, line1, w - 6, Style{Colour::White, bg, true});
    s.PutClipped(x + 3, y + 5, line2, w - 6, Style{Colour::White, bg});
  };
  if (ads.interstitialShowing()) {
    // Seconds are rounded up, so 0.2 s left still reads 1. If a video is showing as well, the
    // interstitial is drawn and the video waits behind it.
    overlay("Advertisement", "Interstitial ad (simulated)",
            fmt::format("Closes in {:.0f} s - press any key to close", std::ceil(ads.interstitialSecondsLeft())),
            Colour::Blue);
  } else if (ads.rewardedShowing()) {
    overlay("Rewarded video", "Watch to the end for your reward (simulated)",
            fmt::format("Reward in {:.0f} s", std::ceil(ads.rewardedSecondsLeft())), Colour::Magenta);
  }
}

}  // namespace robo::play
