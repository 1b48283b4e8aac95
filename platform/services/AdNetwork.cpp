/*
 * Simulates an ad network in memory. Load and show calls change an ad's state at once, record
 * themselves and, except for ShowBanner, queue a timed event; a frame hook later takes the due
 * events to Dispatch, which updates the state again and tells the listener. Load events carry the
 * ad's load count from the time they were queued, so an outcome overtaken by a newer load is
 * dropped on arrival. An ad must be created, or the rewarded channel prepared, before it is
 * loaded, and interstitials and videos must have loaded before they can be shown.
 */
#include "platform/services/AdNetwork.h"

#include <algorithm>
#include <memory>

#include "platform/core/World.h"

namespace platform {

std::string_view ToString(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Top";
}

std::string_view ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "Banner";
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::RewardedVideo: return "RewardedVideo";
  }
  return "Banner";
}

IAdNetwork& AdNetworkService(World& world) {
  // The seed is drawn inside the factory, so the world's random sequence advances only when the
  // factory runs.
  return world.services().GetOrAdd<IAdNetwork>([&] { return std::make_shared<SimulatedAdNetwork>(world, world.random().NextU64()); });
}

SimulatedAdNetwork* SimulatedAdNetwork::Of(World& world) {
  // Gives nullptr when the installed network is another implementation, so callers have to check.
  return dynamic_cast<SimulatedAdNetwork*>(&AdNetworkService(world));
}

SimulatedAdNetwork::SimulatedAdNetwork(World& world, std::uint64_t seed) : world_(&world), random_(seed) {
  // The hook captures this, which is why the destructor has to remove it.
  hook_ = world.AddFrameHook(FramePhase::Services, [this] { Deliver(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  // The network may outlive its world. Comparing the pointers does not touch world_, which is used
  // only while it is still the current world.
  if (World::CurrentOrNull() == world_) world_->RemoveFrameHook(hook_);
}

// --- set-up -----------------------------------------------------------------

void SimulatedAdNetwork::Initialize(std::string_view applicationId) {
  // Only recorded: loads and shows do not depend on it.
  initializations_.emplace_back(applicationId);
}

void SimulatedAdNetwork::SetMediationConsent(bool consent) { consents_.push_back(consent); }

void SimulatedAdNetwork::SetListener(IAdNetworkListener* listener) {
  listener_ = listener;
  // A cross-cast finds out whether the listener is also an engine object. One that is not is used
  // through the plain pointer, so it must stay alive until another listener, or nullptr, is set.
  Object* object = dynamic_cast<Object*>(listener);
  listenerIsObject_ = object != nullptr;
  listenerObject_ = object;
}

IAdNetworkListener* SimulatedAdNetwork::listener() const {
  // The flag tells a destroyed engine object, whose reference has become null, from a listener
  // that never was an engine object.
  if (listenerIsObject_ && !listenerObject_) return nullptr;
  return listener_;
}

// --- outcomes ---------------------------------------------------------------

double SimulatedAdNetwork::DrawUnit() {
  // 53 random bits: uniform in [0, 1), so a rate of 1 always and 0 never happens.
  return static_cast<double>(random_.NextU64() >> 11) * (1.0 / 9007199254740992.0);
}

// Both numbers are drawn before either is tested, so each load uses exactly two and changing a
// rate does not shift the draws of later loads. With failureRate 0.1 and fillRate 0.8, draws of
// 0.05 and 0.3 give the error, 0.5 and 0.9 give no fill, and 0.5 and 0.3 give an ad.
std::string SimulatedAdNetwork::DrawLoadOutcome() {
  const double failure = DrawUnit();
  const double fill = DrawUnit();
  if (failure < settings.failureRate) return "Internal error";
  if (fill >= settings.fillRate) return "No fill";
  return {};
}

void SimulatedAdNetwork::Schedule(EventKind kind, AdId ad, std::uint32_t generation, float delaySeconds,
                                  std::string message) {
  PendingEvent e;
  e.kind = kind;
  e.ad = ad;
  e.generation = generation;
  e.message = std::move(message);
  // A negative delay counts as zero. The due time is fixed here, so changing the settings later
  // does not move events already queued.
  pending_.Push(world_->time().realNow() + SecondsToMicros(std::max(0.0f, delaySeconds)), std::move(e));
}

void SimulatedAdNetwork::Deliver() {
  pending_.DeliverDue([this] { return world_->time().realNow(); }, [this](PendingEvent& e) { Dispatch(e); });
}

// State changes are made before the listener is called, so a handler sees the outcome and may
// start the next load. Pointers into the ad vectors are not used after that call, because a
// handler that creates an ad can reallocate them.
void SimulatedAdNetwork::Dispatch(PendingEvent& e) {
  switch (e.kind) {
    case EventKind::BannerLoaded:
    case EventKind::BannerFailed: {
      BannerState* b = Banner(e.ad);
      // With two loads in quick succession the count is 2, so the outcome of load 1 is dropped and
      // only that of load 2 gets through.
      if (!b || b->loads != e.generation) return;
      const bool loaded = e.kind == EventKind::BannerLoaded;
      // A failed reload clears the flag as well, so a banner on display disappears until a later
      // load succeeds.
      b->loaded = loaded;
      if (IAdNetworkListener* l = listener()) {
        if (loaded)
          l->OnBannerLoaded(e.ad);
        else
          l->OnBannerFailedToLoad(e.ad, e.message);
      }
      return;
    }
    case EventKind::InterstitialLoaded:
    case EventKind::InterstitialFailed: {
      InterstitialState* i = Interstitial(e.ad);
      // Destroyed interstitials stay in the vector and can still be found by id, so they have to
      // be ruled out here.
      if (!i || i->destroyed || !i->loading || i->loads != e.generation) return;
      const bool loaded = e.kind == EventKind::InterstitialLoaded;
      i->loading = false;
      i->loaded = loaded;
      if (IAdNetworkListener* l = listener()) {
        if (loaded)
          l->OnInterstitialLoaded(e.ad);
        else
          l->OnInterstitialFailedToLoad(e.ad, e.message);
      }
      return;
    }
    case EventKind::InterstitialClosed: {
      InterstitialState* i = Interstitial(e.ad);
      // No load count is compared: loads and further shows are refused while showing, so a showing
      // has just one close event.
      if (!i || i->destroyed || !i->showing) return;
      // Cleared first, because LoadInterstitial refuses an ad that is showing and the handler may
      // want to load again.
      i->showing = false;
      if (IAdNetworkListener* l = listener()) l->OnInterstitialClosed(e.ad);
      return;
    }
    case EventKind::RewardedLoaded:
    case EventKind::RewardedFailed: {
      if (e.ad != rewarded_.id || !rewarded_.loading || rewarded_.loads != e.generation) return;
      const bool loaded = e.kind == EventKind::RewardedLoaded;
      rewarded_.loading = false;
      rewarded_.loaded = loaded;
      if (IAdNetworkListener* l = listener()) {
        if (loaded)
          l->OnRewardedVideoLoaded(e.ad);
        else
          l->OnRewardedVideoFailedToLoad(e.ad, e.message);
      }
      return;
    }
    case EventKind::RewardedEarned: {
      // showing stays set here, since the closed event that follows needs it to pass its own
      // check.
      if (e.ad != rewarded_.id || !rewarded_.showing || rewarded_.shows != e.generation) return;
      if (IAdNetworkListener* l = listener()) l->OnRewardedVideoRewarded(e.ad, settings.reward);
      return;
    }
    case EventKind::RewardedClosed: {
      if (e.ad != rewarded_.id || !rewarded_.showing || rewarded_.shows != e.generation) return;
      rewarded_.showing = false;
      if (IAdNetworkListener* l = listener()) l->OnRewardedVideoClosed(e.ad);
      return;
    }
  }
}

void SimulatedAdNetwork::Record(AdFormat format, AdId ad, std::string_view adUnitId, const AdRequest& request) {
  // The request is copied, so the record keeps the keywords and extras as they were at the call.
  requests_.push_back(RequestRecord{format, ad, std::string(adUnitId), request, world_->time().frameCount()});
}

// --- banners ----------------------------------------------------------------

SimulatedAdNetwork::BannerState* SimulatedAdNetwork::Banner(AdId id) {
  // The pointer found here holds only until the next CreateBanner, which may move the elements.
  for (BannerState& b : banners_)
    if (b.id == id && id != 0) return &b;
  return nullptr;
}

AdId SimulatedAdNetwork::CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
  BannerState b;
  b.id = NextId();
  b.adUnitId = std::string(adUnitId);
  b.size = size;
  b.position = position;
  banners_.push_back(std::move(b));
  return banners_.back().id;
}

void SimulatedAdNetwork::LoadBanner(AdId banner, const AdRequest& request) {
  BannerState* b = Banner(banner);
  if (!b) return;
  // loaded is left alone, so an ad already on display stays there while its replacement loads.
  ++b->loads;
  Record(AdFormat::Banner, banner, b->adUnitId, request);
  std::string failure = DrawLoadOutcome();
  if (failure.empty())
    Schedule(EventKind::BannerLoaded, banner, b->loads, settings.latency);
  else
    Schedule(EventKind::BannerFailed, banner, b->loads, settings.latency, std::move(failure));
}

void SimulatedAdNetwork::ShowBanner(AdId banner) {
  BannerState* b = Banner(banner);
  if (!b) return;
  b->hidden = false;
  // Recorded even when the banner has not loaded yet; it then appears once a load succeeds.
  shows_.push_back(ShowRecord{AdFormat::Banner, banner, b->adUnitId, world_->time().frameCount()});
}

void SimulatedAdNetwork::HideBanner(AdId banner) {
  if (BannerState* b = Banner(banner)) b->hidden = true;
}

const SimulatedAdNetwork::BannerState* SimulatedAdNetwork::FindBanner(std::string_view adUnitId) const {
  // When banners share an ad unit, the one created first is returned.
  for (const BannerState& b : banners_)
    if (b.adUnitId == adUnitId) return &b;
  return nullptr;
}

bool SimulatedAdNetwork::IsBannerDisplayed(std::string_view adUnitId) const {
  // Looks at every banner of the unit, so a hidden older one does not mask a newer one on display.
  for (const BannerState& b : banners_)
    if (b.adUnitId == adUnitId && b.displayed()) return true;
  return false;
}

// --- interstitials ----------------------------------------------------------

SimulatedAdNetwork::InterstitialState* SimulatedAdNetwork::Interstitial(AdId id) {
  for (InterstitialState& i : interstitials_)
    if (i.id == id && id != 0) return &i;
  return nullptr;
}

const SimulatedAdNetwork::InterstitialState* SimulatedAdNetwork::Interstitial(AdId id) const {
  for (const InterstitialState& i : interstitials_)
    if (i.id == id && id != 0) return &i;
  return nullptr;
}

AdId SimulatedAdNetwork::CreateInterstitial(std::string_view adUnitId) {
  InterstitialState i;
  // All formats share one counter: a banner created first gets 1 and an interstitial after it gets
  // 2.
  i.id = NextId();
  i.adUnitId = std::string(adUnitId);
  interstitials_.push_back(std::move(i));
  return interstitials_.back().id;
}

void SimulatedAdNetwork::LoadInterstitial(AdId interstitial, const AdRequest& request) {
  InterstitialState* i = Interstitial(interstitial);
  if (!i || i->destroyed || i->showing) return;
  ++i->loads;
  i->loading = true;
  // An ad already loaded is given up at once, so a reload that fails leaves nothing to show.
  i->loaded = false;
  Record(AdFormat::Interstitial, interstitial, i->adUnitId, request);
  std::string failure = DrawLoadOutcome();
  if (failure.empty())
    Schedule(EventKind::InterstitialLoaded, interstitial, i->loads, settings.latency);
  else
    Schedule(EventKind::InterstitialFailed, interstitial, i->loads, settings.latency, std::move(failure));
}

bool SimulatedAdNetwork::IsInterstitialLoaded(AdId interstitial) const {
  const InterstitialState* i = Interstitial(interstitial);
  return i && !i->destroyed && i->loaded;
}

void SimulatedAdNetwork::ShowInterstitial(AdId interstitial) {
  InterstitialState* i = Interstitial(interstitial);
  if (!i || i->destroyed || !i->loaded || i->showing) return;
  i->loaded = false;
  i->showing = true;
  shows_.push_back(ShowRecord{AdFormat::Interstitial, interstitial, i->adUnitId, world_->time().frameCount()});
  Schedule(EventKind::InterstitialClosed, interstitial, i->loads, settings.interstitialLength);
}

void SimulatedAdNetwork::DestroyInterstitial(AdId interstitial) {
  InterstitialState* i = Interstitial(interstitial);
  if (!i) return;
  // The entry is kept, so interstitials() still lists it. Its queued events are not removed
  // either: they count as pending until due, then fail the checks in Dispatch.
  i->destroyed = true;
  i->loading = false;
  i->loaded = false;
  i->showing = false;
}

// --- rewarded videos --------------------------------------------------------

AdId SimulatedAdNetwork::PrepareRewardedVideo() {
  // The id is taken on the first call; later calls return the same one and leave the channel's
  // state alone.
  if (rewarded_.id == 0) rewarded_.id = NextId();
  return rewarded_.id;
}

void SimulatedAdNetwork::LoadRewardedVideo(AdId channel, const AdRequest& request, std::string_view adUnitId) {
  // The test for 0 matters before PrepareRewardedVideo, when rewarded_.id is itself 0 and would
  // match.
  if (channel == 0 || channel != rewarded_.id || rewarded_.showing) return;
  ++rewarded_.loads;
  // The channel has no ad unit of its own; each load names one, and the next show is recorded
  // under it.
  rewarded_.adUnitId = std::string(adUnitId);
  rewarded_.loading = true;
  rewarded_.loaded = false;
  Record(AdFormat::RewardedVideo, channel, adUnitId, request);
  std::string failure = DrawLoadOutcome();
  if (failure.empty())
    Schedule(EventKind::RewardedLoaded, channel, rewarded_.loads, settings.latency);
  else
    Schedule(EventKind::RewardedFailed, channel, rewarded_.loads, settings.latency, std::move(failure));
}

bool SimulatedAdNetwork::IsRewardedVideoLoaded(AdId channel) const {
  return channel != 0 && channel == rewarded_.id && rewarded_.loaded;
}

void SimulatedAdNetwork::ShowRewardedVideo(AdId channel) {
  if (!IsRewardedVideoLoaded(channel) || rewarded_.showing) return;
  rewarded_.loaded = false;
  rewarded_.showing = true;
  // Numbers this play, so its events can be told from those of another.
  ++rewarded_.shows;
  shows_.push_back(ShowRecord{AdFormat::RewardedVideo, channel, rewarded_.adUnitId, world_->time().frameCount()});
  if (settings.closeEarly) {
    // A 30 second video closes after 15, and with no earned event queued the listener hears only
    // of the close.
    Schedule(EventKind::RewardedClosed, channel, rewarded_.shows, settings.videoLength * 0.5f);
  } else {
    // Must be queued before the close. Both use the same delay and arrive in queue order; the
    // other way round, the close would clear showing and Dispatch would drop the reward.
    Schedule(EventKind::RewardedEarned, channel, rewarded_.shows, settings.videoLength);
    Schedule(EventKind::RewardedClosed, channel, rewarded_.shows, settings.videoLength);
  }
}

// --- records ----------------------------------------------------------------

std::size_t SimulatedAdNetwork::CountRequests(AdFormat format) const {
  // Counts loads asked for, whatever their outcome.
  return static_cast<std::size_t>(
      std::count_if(requests_.begin(), requests_.end(), [&](const RequestRecord& r) { return r.format == format; }));
}

std::size_t SimulatedAdNetwork::CountShows(AdFormat format, std::string_view adUnitId) const {
  return static_cast<std::size_t>(std::count_if(shows_.begin(), shows_.end(), [&](const ShowRecord& s) {
    // Without an ad unit, shows of the format count for all units.
    return s.format == format && (adUnitId.empty() || s.adUnitId == adUnitId);
  }));
}

}  // namespace platform
