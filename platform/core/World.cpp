/*
 * Runs a scene frame by frame: it owns the objects, calls their components' lifecycle methods,
 * copies and destroys object trees, switches scenes and fires delayed calls. Step fixes the order:
 * starts, updates, sequences, delayed calls, destructions, scene switch, then the release of
 * memory. Objects made while a setup is open are listed and get their Awake and OnEnable when it
 * is flushed; Start waits for the next RunStarts. Callbacks may create, destroy or disable almost
 * anything, so loops go by index, flags are written before the callback, and destroyed objects
 * keep their memory until Compact. A count of destructions tells whether queued pointers need a
 * lookup first.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/StaticReset.h"

namespace platform {

namespace {
// The one world that exists, or null. The constructor sets it and the destructor clears it, so
// worlds can follow one another but not overlap.
World* g_current = nullptr;

// Appends the object and then its descendants, each parent ahead of its children. It reads the
// list through children(), which first drops the children already marked as detached.
void CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* child : o.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

// A negative frame count for asynchronous loads becomes 0, which makes LoadSceneAsync finish
// inside the call.
World::World(WorldOptions options) : random_(options.seed), asyncLoadFrames_(std::max(0, options.asyncLoadFrames)) {
  if (g_current) {
    std::fprintf(stderr, "fatal: a second world was made while one exists\n");
    std::abort();
  }
  // Set before the static resets run, so a reset that asks for the current world finds this one.
  // The destructor mirrors this and clears it after its own resets.
  g_current = this;
  StaticReset::RunAll();
  log_.SetFrameSource(time_.frameCounter());
  prefs_ = options.preferences ? std::move(options.preferences) : std::make_shared<MemoryPreferences>();
  // The destruction count is not assumed to start at 0 for a new world. Both queues are empty
  // here, so the present count is the right baseline: while it stays the same, no entry queued
  // later can have been destroyed.
  setupStamp_ = startsStamp_ = ObjectRegistry::Destructions();
}

World::~World() {
  // Ending the world ends the run: no component is called any more. Objects are
  // released silently (their Refs test as absent).
  sequences_.StopAll();
  // The containers are emptied by hand while g_current still points here, so destructors that ask
  // for the current world still get an answer.
  objects_.clear();
  templates_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  hooks_.clear();
  services_.Clear();
  StaticReset::RunAll();
  g_current = nullptr;
}

// For callers that cannot go on without a world: it aborts where CurrentOrNull would return null.
World& World::Current() {
  if (!g_current) {
    std::fprintf(stderr, "fatal: no world exists\n");
    std::abort();
  }
  return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

void World::SetPreferences(std::shared_ptr<IPreferences> prefs) {
  // A null argument selects a fresh in-memory store, so callers of prefs_ need no null test.
  prefs_ = prefs ? std::move(prefs) : std::make_shared<MemoryPreferences>();
}

// --- frame loop -------------------------------------------------------------

void World::Step(float unscaledSeconds) {
  // While this is set, LoadScene only notes the scene it was asked for; RunSceneSwitch replaces
  // the scene once no update or hook is halfway through the old one.
  inFrame_ = true;
  SceneChanged();
  time_.BeginFrame(unscaledSeconds);
  sequences_.BeginFrame(time_.frameCount());
  RunHooks(FramePhase::Input);
  RunHooks(FramePhase::Services);
  RunStarts();
  RunUpdates();
  RunHooks(FramePhase::Update);
  sequences_.ResumeDue();
  RunHooks(FramePhase::Sequences);
  RunDelayedCalls();
  RunHooks(FramePhase::Late);
  // Destroy requests gathered during the frame are carried out here, before a scene switch, so the
  // old scene's pending destructions are finished when the new one is built.
  RunDestroys();
  RunSceneSwitch();
  RunHooks(FramePhase::EndOfFrame);
  // Comes last because the update list, the destruction code and the hooks above may still hold
  // pointers to objects destroyed in this frame. Releasing them earlier would leave those pointers
  // dangling.
  Compact();
  inFrame_ = false;
}

void World::StepFrames(int frames, float unscaledSeconds) {
  for (int i = 0; i < frames; ++i) Step(unscaledSeconds);
}

void World::Advance(float seconds, float frameSeconds) {
  // A frame length of zero or less would never bring the clock to the target, and the loop below
  // would not end.
  if (frameSeconds <= 0.0f) return;
  // The target is on the real clock, and whole frames are run until it is reached, so the last one
  // may overshoot. With frames that move the clock by 0.3 s, advancing 1 s takes four: after three
  // it stands at 0.9.
  Micros target = time_.realNow() + SecondsToMicros(seconds);
  while (time_.realNow() < target) Step(frameSeconds);
}

// A hook added from a running hook goes to the end of the list, and RunHooks rereads the size, so
// it still runs in the current pass if its phase is the one being run.
int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
  return id;
}

void World::RemoveFrameHook(int id) {
  // Only marks the hook, with id 0. Erasing it here would destroy a function that may be the one
  // running now, and would shift the entries under RunHooks.
  for (auto& h : hooks_)
    if (h->id == id) h->id = 0;
}

void World::RunHooks(FramePhase phase) {
  // Hooks live behind pointers, so one may add or remove hooks while it runs.
  for (std::size_t i = 0; i < hooks_.size(); ++i) {
    Hook* h = hooks_[i].get();
    if (h->id != 0 && h->phase == phase) h->fn();
  }
  // Marked hooks are erased once per frame, after the loop has finished with the list.
  if (phase == FramePhase::EndOfFrame)
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const auto& h) { return h->id == 0; }), hooks_.end());
}

namespace {
using Flags = detail::LifecycleFlags;
// A component's lifecycle flags, and the bits telling which calls its class overrides, are read as
// one 64-bit word. One mask and one comparison then test several flags: (bits & kQueueMask) ==
// kLive holds only if live_ is set and destroying_, started_ and startQueued_ are all clear.
constexpr std::uint64_t kAwakened = detail::LifecycleWord(&Flags::awakened_);
constexpr std::uint64_t kLive = detail::LifecycleWord(&Flags::live_);
constexpr std::uint64_t kStarted = detail::LifecycleWord(&Flags::started_);
constexpr std::uint64_t kStartQueued = detail::LifecycleWord(&Flags::startQueued_);
constexpr std::uint64_t kCallsAwake = detail::CallsWord(detail::LifecycleCalls::kAwake);
constexpr std::uint64_t kCallsStart = detail::CallsWord(detail::LifecycleCalls::kStart);
// Enabled and never awakened (so neither live, started nor queued either).
constexpr std::uint64_t kFreshMask =
    detail::LifecycleWord(&Flags::enabled_, &Flags::awakened_, &Flags::live_, &Flags::destroying_);
// The value a fresh component gives under kFreshMask: enabled_ set, the other three flags of the
// mask clear.
constexpr std::uint64_t kFresh = detail::LifecycleWord(&Flags::enabled_);
// Live, neither started nor queued, and not being destroyed: its Start is to be
// queued (the value is kLive).
constexpr std::uint64_t kQueueMask =
    detail::LifecycleWord(&Flags::live_, &Flags::destroying_, &Flags::started_, &Flags::startQueued_);
// Live, not started, and not being destroyed: its Start is due (kLive).
constexpr std::uint64_t kStartMask = detail::LifecycleWord(&Flags::live_, &Flags::destroying_, &Flags::started_);
// Its Start is due, and its class keeps Component's Start and has no Update: it
// only needs to be marked started (kLive).
constexpr std::uint64_t kPlainStartMask = kStartMask | kCallsStart | detail::LifecycleWord(&Flags::wantsUpdate_);
}  // namespace

bool World::IsAliveAfterDestructions(const ObjectId& id) { return ObjectRegistry::IsAlive(id); }

void World::RunStarts() {
  // The count taken when the queue was last known to hold no dead entry. If it still matches, the
  // first loop may follow the raw pointers; otherwise the second loop checks each id before it
  // touches the component.
  const std::uint64_t stamp = startsStamp_;
  std::size_t i = 0;
  if (ObjectRegistry::Destructions() == stamp) [[likely]] {
    // While nothing is destroyed every entry is alive: no lookups. Starts queued
    // by a Start of this pass run after every one queued before.
    for (; i < pendingStarts_.size(); ++i) {
      // Refers to the component, not to the queue entry: a Start may queue more starts and make
      // the vector move its entries.
      Component& c = *pendingStarts_[i].component;
      const std::uint64_t bits = c.LifecycleBits();
      // Marked started and no longer queued in one write, before Start runs. A Start that disables
      // and enables its own component then does not queue it a second time.
      const std::uint64_t started = (bits & ~kStartQueued) | kStarted;
      if ((bits & kPlainStartMask) == kLive) [[likely]] {
        c.SetLifecycleBits(started);
        continue;
      }
      // Disabled or destroyed since it was queued. Clearing the queued flag matters: enabling
      // queues a Start only while that flag is clear, so a component enabled again later still
      // gets its Start.
      if ((bits & kStartMask) != kLive) {
        c.startQueued_ = false;
        continue;
      }
      c.SetLifecycleBits(started);
      if (bits & kCallsStart) {
        c.Start();
        // This Start destroyed something, perhaps its own component or one still waiting. The
        // component is touched again only if its id is alive, and the remaining entries go through
        // the checking loop, from the one after this.
        if (ObjectRegistry::Destructions() != stamp) [[unlikely]] {
          if (StillAlive(pendingStarts_[i].id, stamp)) RefreshUpdates(c);
          ++i;
          goto lookups;
        }
      }
      // Being started is what lets a component join the updates. RunUpdates follows in the same
      // Step, so it can have its first Update in the frame of its Start.
      RefreshUpdates(c);
    }
    pendingStarts_.clear();
    return;
  }
lookups:
  for (; i < pendingStarts_.size(); ++i) {
    // Must come before the pointer is used: an entry may outlive its component, whose memory is
    // released at the end of a frame.
    if (!StillAlive(pendingStarts_[i].id, stamp)) continue;
    Component& c = *pendingStarts_[i].component;
    c.startQueued_ = false;
    if (c.live_ && !c.started_ && !c.destroying_) {
      c.started_ = true;
      c.Start();
      if (StillAlive(pendingStarts_[i].id, stamp)) RefreshUpdates(c);
    }
  }
  pendingStarts_.clear();
  // The queue is empty again, so starts queued from now on are measured against the present count
  // and the next pass can take the quick loop.
  startsStamp_ = ObjectRegistry::Destructions();
}

void World::RunUpdates() {
  // Closes the holes and merges the joiners before the pass, so that the list starts out dense and
  // in order.
  SettleUpdates();
  // Entries stay valid for the whole pass: destroyed components are released only
  // at the end of the frame. A component that leaves the list during the pass
  // leaves a hole; one that joins it after the component being updated is updated
  // in this pass, one that joins before it from the next frame on.
  updating_ = true;
  // The size is read anew each round because ChangeUpdateListing can insert behind the cursor's
  // position while the pass runs.
  for (std::size_t i = 0; i < updateList_.size(); ++i) {
    if (Component* c = updateList_[i]) {
      // Tells ChangeUpdateListing how far the pass has come, which decides whether a joiner is
      // updated now or from the next frame on.
      updateCursor_ = i;
      c->Update();
    }
  }
  updating_ = false;
}

// --- the update list ----------------------------------------------------------

namespace {
// Older objects come first, and within one object the component attached first. An object created
// 3rd with a component attached 9th precedes an object created 4th with a component attached 1st.
struct UpdateOrder {
  bool operator()(const World::UpdateKey& a, const World::UpdateKey& b) const {
    return a.object != b.object ? a.object < b.object : a.component < b.component;
  }
};
}  // namespace

// The keys are kept in updateKeys_, in step with updateList_. A hole in the list therefore still
// has its key, and the keys can be searched in the middle of a pass.
World::UpdateKey World::KeyOf(const Component& c) { return {c.gameObject_->creationOrder_, c.attachOrder_}; }

// Lists a component for updates or takes it off. Leaving requires that it is listed, since
// updateSlot_ is used as an index; joining requires that it is not, or it would be updated twice.
void World::ChangeUpdateListing(Component& c, bool eligible) {
  if (!eligible) {
    if (c.updatePending_)
      updatePending_[c.updateSlot_] = nullptr;
    else {
      // Nulled rather than erased, so the slots of the other components and the index of a running
      // pass stay right. SettleUpdates closes the hole.
      updateList_[c.updateSlot_] = nullptr;
      updateHoles_ = true;
    }
    c.updateSlot_ = Component::kNotListed;
    c.updatePending_ = false;
    return;
  }
  const UpdateKey key = KeyOf(c);
  if (updating_) {
    // Say the pass is at index 2 of objects 1, 4, 6, 8. A component of object 7 belongs at 3,
    // ahead of the cursor, and is inserted at once. One of object 5 belongs at 2, where inserting
    // would shift the running entry and update it again, so it waits in updatePending_.
    auto at = std::upper_bound(updateKeys_.begin(), updateKeys_.end(), key, UpdateOrder{});
    const std::size_t pos = static_cast<std::size_t>(at - updateKeys_.begin());
    if (pos > updateCursor_) {
      updateKeys_.insert(at, key);
      updateList_.insert(updateList_.begin() + static_cast<std::ptrdiff_t>(pos), &c);
      // The insertion moved every later entry up by one, so their slots are written again. Holes
      // have no component to tell.
      for (std::size_t i = pos; i < updateList_.size(); ++i)
        if (updateList_[i]) updateList_[i]->updateSlot_ = static_cast<std::uint32_t>(i);
      return;
    }
  }
  // From here until the next settling, updateSlot_ is an index into updatePending_, and the flag
  // tells which list it refers to.
  c.updateSlot_ = static_cast<std::uint32_t>(updatePending_.size());
  c.updatePending_ = true;
  updatePending_.push_back(&c);
}

void World::SettleUpdates() {
  if (!updateHoles_ && updatePending_.empty()) return;
  if (updateHoles_) {
    // Components and keys move down together; if one list were closed without the other, keys
    // would describe the wrong components.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
      if (!updateList_[i]) continue;
      updateList_[kept] = updateList_[i];
      updateKeys_[kept] = updateKeys_[i];
      ++kept;
    }
    updateList_.resize(kept);
    updateKeys_.resize(kept);
    updateHoles_ = false;
  }
  // A component that joined and left again before this settling is a null in the pending list and
  // is dropped.
  std::size_t added = 0;
  for (Component* c : updatePending_)
    if (c) updatePending_[added++] = c;
  updatePending_.resize(added);
  const std::size_t oldSize = updateList_.size();
  if (!updatePending_.empty()) {
    // Joiners usually come in order already (made one after another); keys are unique.
    const auto before = [](const Component* a, const Component* b) { return UpdateOrder{}(KeyOf(*a), KeyOf(*b)); };
    if (!std::is_sorted(updatePending_.begin(), updatePending_.end(), before))
      std::sort(updatePending_.begin(), updatePending_.end(), before);
    for (Component* c : updatePending_) {
      c->updatePending_ = false;
      updateList_.push_back(c);
      updateKeys_.push_back(KeyOf(*c));
    }
    updatePending_.clear();
    // Both runs are in order by themselves, so comparing the first joiner with the last old entry
    // is enough. If it does not come before that entry, the joined list is already sorted.
    if (oldSize > 0 && UpdateOrder{}(updateKeys_[oldSize], updateKeys_[oldSize - 1])) {
      // Rare: something older joined again. Merge the two ordered runs (into a
      // scratch list that keeps its capacity).
      mergeScratch_.clear();
      std::size_t i = 0, j = oldSize;
      const std::size_t n = updateList_.size();
      while (i < oldSize || j < n) {
        // Takes the smaller head of the two runs, or whichever run is left. Old objects 1 and 5
        // with a joiner of object 3 come out as 1, 3, 5.
        const bool takeOld = j >= n || (i < oldSize && !UpdateOrder{}(updateKeys_[j], updateKeys_[i]));
        const std::size_t k = takeOld ? i++ : j++;
        mergeScratch_.push_back({updateKeys_[k], updateList_[k]});
      }
      for (std::size_t m = 0; m < mergeScratch_.size(); ++m) {
        updateKeys_[m] = mergeScratch_[m].first;
        updateList_[m] = mergeScratch_[m].second;
      }
    }
  }
  // Any entry may have moved, so each slot is rewritten. Leaving a stale one would make a later
  // removal clear another component's entry.
  for (std::size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateSlot_ = static_cast<std::uint32_t>(i);
}

void World::PauseUpdates(Component& c, bool paused) {
  if (c.updatesPaused_ == paused) return;
  c.updatesPaused_ = paused;
  RefreshUpdates(c);
}

// --- objects ----------------------------------------------------------------

GameObject& World::Place(GameObject* made, Residence residence, std::size_t componentCapacity) {
  SceneChanged();
  // Lists grow before anything is owned by them, so nothing made is left unowned if they cannot.
  auto& list = residence == Residence::Template ? templates_ : objects_;
  // Room is made before ownership passes. From an empty list it grows to at least 64 entries, then
  // from 64 to at least 192. After a failure the object is deleted here, as nobody else owns it
  // yet.
  if (list.size() == list.capacity()) {
    try {
      list.reserve(list.size() * 2 + 64);
    } catch (...) {
      delete made;
      throw;
    }
  }
  list.emplace_back(made);
  GameObject& o = *made;
  o.RegisterIdentity();
  o.residence_ = residence;
  o.creationOrder_ = nextCreationOrder_++;
  // The capacity counts the Transform too. CloneStructure asks for one more than the node's
  // components, so CloneTree can append them without the vector growing.
  o.components_.reserve(componentCapacity);
  // Every member has its initialiser: no zero-filling first.
  auto* t = new Transform;
  // The Transform goes in first and stays at index 0, which is why the setup flush starts at
  // component 1.
  o.components_.emplace_back(t);
  o.transform_ = t;
  t->gameObject_ = &o;
  t->attachOrder_ = Component::nextAttachOrder_++;
  t->RegisterIdentity();
  return o;
}

GameObject& World::NewObject(std::string name, Residence residence) {
  return Place(new GameObject(*this, std::move(name)), residence, 1);
}

// Links the object under the parent and leaves its local values untouched, so its world pose
// changes with the parent's. With a null parent the object stays a root.
void World::Adopt(GameObject& object, Transform* parent) {
  if (!parent) return;
  Transform& t = object.transform();
  t.parent_ = parent;
  parent->children_.push_back(&t);
  parent->gameObject().TreeChanged();
}

// The residence is the parent's, so a child made under a template is part of the template and
// takes no part in activation.
GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  Residence r = parent ? parent->gameObject().residence() : Residence::Scene;
  GameObject& o = NewObject(std::move(name), r);
  Adopt(o, parent);
  if (r != Residence::Template) {
    o.activeInHierarchy_ = parent ? parent->gameObject().activeInHierarchy_ : true;
    SceneChanged();
    Sync(*o.transform_);
  }
  return o;
}

GameObject& World::CreateTemplate(std::string name) { return NewObject(std::move(name), Residence::Template); }

// Most objects keep the default tag: it is written without copying the original's.
GameObject::GameObject(World& world, const std::string& n, const std::string& t) : name(n), world_(&world) {
  constexpr std::string_view kDefaultTag = "Untagged";
  if (t.size() != kDefaultTag.size() || std::memcmp(t.data(), kDefaultTag.data(), kDefaultTag.size()) != 0) [[unlikely]]
    tag = t;
}

// Makes the objects and transforms of the copy and reserves room for its components. cloneRemap_
// must already hold the plan's keys. Nodes come parent first, so the copy of a node's parent, and
// whether it is active, is known when the node is reached.
GameObject& World::CloneStructure(const detail::ClonePlan& plan, Transform* parent, Residence residence,
                                  const std::string& rootName) {
  using Plan = detail::ClonePlan;
  GameObject* root = nullptr;
  // Only scene copies made under an open setup are listed for the later Awake and OnEnable; copies
  // that are templates get no lifecycle calls.
  const bool listed = setupDepth_ > 0 && residence != Residence::Template;
  for (const Plan::Node& node : plan.nodes) {
    const GameObject& original = *node.original;
    Transform* under =
        node.parent == Plan::kRoot ? parent : static_cast<Transform*>(cloneRemap_.At(plan.nodes[node.parent].transformEntry).toBase);
    GameObject& copy = Place(new GameObject(*this, root ? original.name : rootName, original.tag), residence,
                             node.componentCount + 1);
    copy.layer = original.layer;
    copy.activeSelf_ = original.activeSelf_;
    const Transform& from = original.transform();
    Transform* t = copy.transform_;
    t->localPosition = from.localPosition;
    t->localRotation = from.localRotation;
    t->localScale = from.localScale;
    if (!root) root = &copy;
    Adopt(copy, under);
    if (residence != Residence::Template)
      copy.activeInHierarchy_ = copy.activeSelf_ && (under ? under->gameObject().activeInHierarchy_ : true);
    SceneChanged();
    // Made in place: a new object is never among a remap table's originals.
    if (listed) pendingObjects_.emplace_back(copy);
    cloneRemap_.Target(node.objectEntry, &copy, copy.id());
    cloneRemap_.Target(node.transformEntry, t, t->id());
    for (std::uint32_t k = 0; k < node.componentCount; ++k) {
      // Address and id are fixed for every component before the first copy constructor runs. A
      // reference to a component that is copied later can thus already be redirected to it.
      const Plan::Copy& c = plan.copies[node.firstComponent + k];
      void* storage = c.pooledBytes ? pool::Allocate(c.pooledBytes) : c.original->AllocateCopyStorage();
      ObjectId id = ObjectRegistry::Reserve();
      cloneRemap_.Target(c.entry, storage, id);
      cloneCopies_.push_back({&copy, c.original, storage, id, c.overridesUpdate});
    }
  }
  return *root;
}

// Copies in two passes: first every object and transform of the tree, with storage
// and an id reserved for every component copy; then the component copies, with
// Refs into the original tree redirected to the copy. Objects and components get
// their lifecycle calls when the surrounding setup closes, in the same order as
// objects made one by one.
GameObject& World::CloneTree(const GameObject& original, Transform* parent, Residence residence,
                             const std::string& rootName) {
  // The plan stays with the original, so copying an unchanged tree again skips the walk and the
  // sort. MakePlan rebuilds it once it is no longer valid.
  const detail::ClonePlan* kept = original.clonePlan_.get();
  const detail::ClonePlan& plan = kept && kept->valid ? *kept : MakePlan(original);
  cloneRemap_.Load(plan.entries);
  cloneCopies_.clear();
  GameObject& copy = CloneStructure(plan, parent, residence, rootName);
  // Set only while the copy constructors run, since this table is what sends references into the
  // original tree to the copy. It is cleared on both ways out, or later copies would be redirected
  // too.
  detail::activeCloneRemap = &cloneRemap_;
  std::size_t made = 0;
  try {
    for (; made < cloneCopies_.size(); ++made) {
      PendingCopy& p = cloneCopies_[made];
      Component* c = p.original->ConstructCopy(p.storage);
      // Owned from the moment it exists, so it is released if a later step throws before its
      // object has taken it.
      std::unique_ptr<Component> owned(c);
      c->gameObject_ = p.object;
      c->attachOrder_ = Component::nextAttachOrder_++;
      c->wantsUpdate_ = p.overridesUpdate;
      c->BindIdentity(p.id);
      // The object is already listed for the setup's lifecycle pass.
      p.object->components_.push_back(std::move(owned));
    }
  } catch (...) {
    // If the third of five copies fails, `made` is 2. Copies 3 and 4 are bare storage, given back
    // along with their ids; for copy 2 the id is cancelled just below. Copies 0 and 1 already
    // belong to their objects.
    for (std::size_t i = made + 1; i < cloneCopies_.size(); ++i) {
      cloneCopies_[i].original->DiscardCopyStorage(cloneCopies_[i].storage);
      ObjectRegistry::CancelReservation(cloneCopies_[i].id);
    }
    if (made < cloneCopies_.size()) ObjectRegistry::CancelReservation(cloneCopies_[made].id);
    cloneCopies_.clear();
    cloneRemap_.Clear();
    detail::activeCloneRemap = nullptr;
    throw;
  }
  detail::activeCloneRemap = nullptr;
  cloneCopies_.clear();
  cloneRemap_.Clear();
  return copy;
}

// A copy constructor may itself instantiate: its tree is copied with a table of
// its own, and the outer copy's table and pending components are given back after
// it, also when it fails (the copy constructor may catch that and go on).
GameObject& World::CloneTreeNested(const GameObject& original, Transform* parent, Residence residence,
                                   const std::string& rootName) {
  cloneRemap_.OwnKeys();
  detail::CloneRemap savedRemap = std::move(cloneRemap_);
  std::vector<PendingCopy> savedCopies = std::move(cloneCopies_);
  const detail::CloneRemap* savedActive = detail::activeCloneRemap;
  // Used on both ways out, so the outer copy goes on with its own table and list whether the inner
  // one succeeded or threw.
  auto restore = [&] {
    cloneRemap_ = std::move(savedRemap);
    cloneCopies_ = std::move(savedCopies);
    detail::activeCloneRemap = savedActive;
  };
  try {
    GameObject& copy = CloneTree(original, parent, residence, rootName);
    restore();
    return copy;
  } catch (...) {
    restore();
    throw;
  }
}

namespace {
// Adds one object to the plan. Its table entries are the object, the Transform, then the other
// components: after a first node with two components (entries 0 to 3), the next object is entry 4
// and its Transform 5. These indexes hold only until MakePlan sorts the table.
void AddPlanNode(detail::ClonePlan& plan, const GameObject& original, std::uint32_t parent,
                 const std::vector<Component*>& components) {
  using Plan = detail::ClonePlan;
  const auto entry = static_cast<std::uint32_t>(plan.entries.size());
  plan.nodes.push_back(Plan::Node{&original, parent, static_cast<std::uint32_t>(plan.copies.size()), 0, entry, entry + 1});
  plan.entries.push_back({original.id(), &original});
  plan.entries.push_back({original.transform().id(), &original.transform()});
  std::uint32_t count = 0;
  for (const Component* c : components) {
    if (c == &original.transform()) continue;
    // The last two values are provisional; MakePlan fills them in after the sort.
    plan.copies.push_back(Plan::Copy{c, static_cast<std::uint32_t>(plan.entries.size()), true, 0});
    // The cast yields the address of the complete object, even if the Component base lies further
    // in. Redirect measures its offsets from that address.
    plan.entries.push_back({c->id(), dynamic_cast<const void*>(c)});
    ++count;
  }
  plan.nodes.back().componentCount = count;
}
}  // namespace

// Builds the plan for copying this tree and keeps it with the original. The walk uses its own
// stack, so deep trees do not use up the call stack.
const detail::ClonePlan& World::MakePlan(const GameObject& original) {
  using Plan = detail::ClonePlan;
  if (!original.clonePlan_) original.clonePlan_ = std::make_unique<Plan>();
  Plan& plan = *original.clonePlan_;
  if (plan.valid) return plan;
  plan.nodes.clear();
  plan.copies.clear();
  plan.entries.clear();
  // Depth first, each object before its children, as the copies are made.
  std::vector<Component*> components;
  std::vector<std::pair<const GameObject*, std::uint32_t>> stack{{&original, Plan::kRoot}};
  while (!stack.empty()) {
    auto [o, parent] = stack.back();
    stack.pop_back();
    components.clear();
    o->AppendComponents(components);
    const auto index = static_cast<std::uint32_t>(plan.nodes.size());
    AddPlanNode(plan, *o, parent, components);
    const auto& children = o->transform().children();
    // Pushed last to first, so the first child is popped first and the copy keeps the order of the
    // siblings.
    for (std::size_t k = children.size(); k-- > 0;) stack.emplace_back(&children[k]->gameObject(), index);
  }
  // The remap table is searched by slot: sort it once here, and point nodes and
  // copies at the sorted positions.
  const std::size_t n = plan.entries.size();
  // order[k] is the old index of the entry that lands at k, and position is its inverse. Slots 9,
  // 4, 7 give order 1, 2, 0 and position 2, 0, 1: the entry with slot 9 moves from 0 to 2.
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return plan.entries[a].from.slot < plan.entries[b].from.slot; });
  std::vector<std::uint32_t> position(n);
  std::vector<detail::CloneRemap::Key> sorted(n);
  for (std::size_t k = 0; k < n; ++k) {
    position[order[k]] = static_cast<std::uint32_t>(k);
    sorted[k] = plan.entries[order[k]];
  }
  plan.entries.swap(sorted);
  for (Plan::Node& node : plan.nodes) {
    node.objectEntry = position[node.objectEntry];
    node.transformEntry = position[node.transformEntry];
  }
  for (Plan::Copy& c : plan.copies) {
    c.entry = position[c.entry];
    c.overridesUpdate = c.original->OverridesUpdate();
    const std::size_t bytes = c.original->PooledCopyBytes();
    // A size that does not fit in 32 bits becomes 0, which makes CloneStructure ask the original
    // for storage instead of the pool.
    c.pooledBytes = bytes <= 0xffffffffu ? static_cast<std::uint32_t>(bytes) : 0;
  }
  // Set last, so a plan left half built by an exception is built again on the next use.
  plan.valid = true;
  return plan;
}

GameObject& World::CloneNamed(const GameObject& original, Transform* parent) {
  Residence r = parent ? parent->gameObject().residence() : Residence::Scene;
  // Units of one template are named alike: the name is made once per original name.
  if (original.name != cloneNameOf_) [[unlikely]] {
    cloneNameOf_ = original.name;
    cloneName_ = original.name;
    cloneName_ += "(Clone)";
  }
  // A table in use, or component copies still waiting, means this call comes from inside another
  // copy, whose state must be put aside first.
  const bool nested = detail::activeCloneRemap != nullptr || !cloneCopies_.empty();
  return nested ? CloneTreeNested(original, parent, r, cloneName_) : CloneTree(original, parent, r, cloneName_);
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  // The setup stays open until the function returns, so the pose is set before the copy's Awake
  // and OnEnable run.
  Setup setup(*this);
  GameObject& root = CloneNamed(original, parent);
  root.transform().SetPositionAndRotation(position, rotation);
  return root;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  Setup setup(*this);
  return CloneNamed(original, parent);
}


// Only notes the request for RunDestroys. The Ref reads as absent once the object is gone, so
// asking twice, or destroying it at once in between, does no harm.
void World::Destroy(GameObject& object) { pendingDestroyObjects_.push_back(Ref<GameObject>(object)); }

void World::Destroy(Component& component) { pendingDestroyComponents_.push_back(Ref<Component>(component)); }

void World::DestroyImmediate(GameObject& object) { DestroyTree(object); }

void World::DestroyImmediate(Component& component) { DestroyComponentNow(component); }

// Works on the root because a scene load picks what to destroy among the roots; the whole tree of
// this object is kept. A template is not in the list a load goes through and stays as it is.
void World::DontDestroyOnLoad(GameObject& object) {
  GameObject& root = object.transform().root().gameObject();
  if (root.residence_ == Residence::Template) return;
  root.residence_ = Residence::Persistent;
}

// Destroys a tree in passes over all of it: OnDisable everywhere, then OnDestroy everywhere, then
// unlinking and unregistering. Every OnDestroy therefore finds the whole tree still present but
// disabled. The memory stays until Compact.
void World::DestroyTree(GameObject& object, bool detachInBatch) {
  if (object.destroying_ || !object.IsAlive()) return;
  SceneChanged();
  // The subtree sits on a stack that nested destructions (an OnDestroy that
  // destroys another object at once) share.
  const std::size_t begin = treeStack_.size();
  CollectSubtree(object, treeStack_);
  const std::size_t end = treeStack_.size();
  // The whole tree is marked before the first callback. A callback that destroys any part of it,
  // or the tree again, then returns at once.
  for (std::size_t k = begin; k < end; ++k) treeStack_[k]->destroying_ = true;
  for (std::size_t k = begin; k < end; ++k) {
    // The pointer is copied out of the stack, because a nested destruction may grow the stack and
    // move its storage. Components are visited by index for the same reason: a callback may add
    // one.
    GameObject* n = treeStack_[k];
    for (std::size_t j = 0; j < n->components_.size(); ++j) {
      Component* c = n->components_[j].get();
      if (!c) continue;
      sequences_.StopAllOwnedBy(c);
      if (c->live_) {
        // Cleared before OnDisable, so a callback that leads back here does not disable the
        // component twice.
        c->live_ = false;
        RefreshUpdates(*c);
        c->OnDisable();
      }
    }
  }
  for (std::size_t k = begin; k < end; ++k) {
    GameObject* n = treeStack_[k];
    for (std::size_t j = 0; j < n->components_.size(); ++j) {
      Component* c = n->components_[j].get();
      if (!c) continue;
      // Repeated because an OnDisable in the pass above may have started new sequences.
      sequences_.StopAllOwnedBy(c);
      CancelInvokes(*c);
      // A component that never had its Awake gets no OnDestroy either.
      if (c->awakened_ && !c->destroying_) c->OnDestroy();
    }
  }
  if (Transform* p = object.transform().parent()) {
    if (detachInBatch) {
      // The first child marked makes the list stale, so a parent losing a hundred children in a
      // row is noted once and swept once.
      if (!p->childrenStale_) detachedParents_.push_back(p);
      p->DetachDestroyed(object.transform());
    } else {
      // A transform is listed once among its siblings.
      p->DropDetached();
      auto& siblings = p->children_;
      auto at = std::find(siblings.begin(), siblings.end(), &object.transform());
      if (at != siblings.end()) siblings.erase(at);
    }
    object.transform().parent_ = nullptr;
    p->gameObject().TreeChanged();
  }
  for (std::size_t k = begin; k < end; ++k) {
    GameObject* n = treeStack_[k];
    // A plan points at the originals it was made from, so it must not be used after they are
    // destroyed.
    if (n->clonePlan_) n->clonePlan_->valid = false;
    for (auto& c : n->components_)
      if (c) {
        c->destroying_ = true;
        c->UnregisterIdentity();
      }
    n->activeInHierarchy_ = false;
    n->UnregisterIdentity();
  }
  // Back to the size at entry, which leaves the entries of an enclosing destruction in place.
  treeStack_.resize(begin);
  needsCompact_ = true;
}

// The same steps as for a tree, for one component: stop its sequences, disable, cancel its delayed
// calls, OnDestroy, unregister. A second call returns at once.
void World::DestroyComponentNow(Component& component) {
  if (component.destroying_ || !component.IsAlive()) return;
  GameObject& o = *component.gameObject_;
  if (&component == o.transform_) {
    log_.Error("Can't remove the Transform of " + o.name);
    return;
  }
  sequences_.StopAllOwnedBy(&component);
  if (component.live_) {
    component.live_ = false;
    RefreshUpdates(component);
    component.OnDisable();
  }
  CancelInvokes(component);
  if (component.awakened_) component.OnDestroy();
  component.destroying_ = true;
  component.UnregisterIdentity();
  o.TreeChanged();
  for (auto& c : o.components_) {
    if (c.get() == &component) {
      // Moving the pointer out leaves a null in the list, so loops over this object's components
      // that are under way keep their indexes. Compact removes the null.
      componentGraveyard_.push_back(std::move(c));
      break;
    }
  }
  needsCompact_ = true;
}

void World::RunDestroys() {
  // An OnDestroy may ask for more destructions, so rounds go on until both lists stay empty. Each
  // round swaps a list into scratch first: new requests then go to the pending list, not to the
  // one being read.
  while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
    destroyComponentsScratch_.clear();
    destroyComponentsScratch_.swap(pendingDestroyComponents_);
    for (auto& r : destroyComponentsScratch_)
      if (Component* c = r.get()) DestroyComponentNow(*c);
    destroyObjectsScratch_.clear();
    destroyObjectsScratch_.swap(pendingDestroyObjects_);
    for (auto& r : destroyObjectsScratch_)
      if (GameObject* o = r.get()) DestroyTree(*o, true);
  }
  // Has to happen before Compact: dropping a child reads the mark inside it, which needs its
  // memory.
  for (Transform* p : detachedParents_) p->DropDetached();
  detachedParents_.clear();
  destroyComponentsScratch_.clear();
  destroyObjectsScratch_.clear();
}

void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  SceneChanged();
  // Destroyed objects are moved aside and the lists closed up before anything is deleted, so
  // destructors run while both lists are whole.
  auto sweep = [this](std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto& o : list) {
      if (o && o->destroying_) {
        graveyard_.push_back(std::move(o));
      } else if (o) {
        auto& comps = o->components_;
        comps.erase(std::remove(comps.begin(), comps.end(), nullptr), comps.end());
      }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  };
  sweep(objects_);
  sweep(templates_);
  graveyard_.clear();
  componentGraveyard_.clear();
}

// --- lifecycle --------------------------------------------------------------

void World::Sync(Component& c) {
  // Which calls a class overrides is asked once per component and then kept among its flags.
  if (c.calls_ == detail::LifecycleCalls::kUnknown) [[unlikely]]
    c.calls_ = c.ClassCalls();
  if (c.gameObject_ && &c != c.gameObject_->transform_ && !c.gameObject_->isTemplate()) SyncOn(c, *c.gameObject_);
}

[[gnu::always_inline]] inline void World::SyncOn(Component& c, GameObject& o) {
  const std::uint64_t bits = c.LifecycleBits();
  // The usual case: enabled, never awakened, no setup open, active object. Everything else is
  // sorted out in SyncGeneral.
  if ((bits & kFreshMask) == kFresh && setupDepth_ == 0 && o.activeInHierarchy_) [[likely]]
    AwakeAndEnable(c, o, bits);
  else
    SyncGeneral(c, o);
}

// For a component whose Awake is done or not needed. The flags are read again after OnEnable,
// because it may have disabled or destroyed its own component, and then no Start is to be queued.
[[gnu::always_inline]] inline void World::EnableFresh(Component& c, std::uint64_t bits) {
  c.SetLifecycleBits(bits | kAwakened | kLive);
  c.OnEnable();
  if ((c.LifecycleBits() & kQueueMask) == kLive) [[likely]]
    QueueStart(c);
}

[[gnu::always_inline]] inline void World::AwakeAndEnable(Component& c, GameObject& o, std::uint64_t bits) {
  if (!(bits & kCallsAwake) && !o.destroying_) [[likely]]
    return EnableFresh(c, bits);
  // Written before the call, so that an Awake which changes the component's state and leads back
  // to Sync is not run a second time.
  c.SetLifecycleBits(bits | kAwakened);
  const std::uint64_t stamp = ObjectRegistry::Destructions();
  c.Awake();
  // Unchanged by Awake: enabled, neither live nor started.
  if (c.LifecycleBits() == (bits | kAwakened) && ObjectRegistry::Destructions() == stamp && o.activeInHierarchy_ &&
      !o.destroying_) [[likely]] {
    EnableFresh(c, bits);
  } else if (!c.destroying_ && StillAlive(c.id(), stamp)) {
    EnableOrDisable(c, o);
  }
}

// Brings a component in any state in line with its object. While a setup is open nothing is called
// and the object is only listed. In an inactive object Awake is put off until the object becomes
// active.
void World::SyncGeneral(Component& c, GameObject& o) {
  if (c.destroying_) [[unlikely]]
    return;
  if (setupDepth_ > 0) [[unlikely]] {
    ListForSetup(o);
    return;
  }
  if (!o.activeInHierarchy_) [[unlikely]] {
    if (c.live_) Disable(c);
    return;
  }
  // Tested before enabled_: a disabled component in an active object gets its Awake all the same,
  // but no OnEnable.
  if (!c.awakened_) {
    c.awakened_ = true;
    const std::uint64_t stamp = ObjectRegistry::Destructions();
    c.Awake();
    if (c.destroying_ || !StillAlive(c.id(), stamp)) [[unlikely]]
      return;
  }
  EnableOrDisable(c, o);
}

// Makes live_ agree with whether the component should be live, calling OnEnable or OnDisable only
// on a change. Calling it again without a change does nothing.
void World::EnableOrDisable(Component& c, GameObject& o) {
  if (c.enabled_ && o.activeInHierarchy_ && !o.destroying_) [[likely]] {
    if (c.live_) return;
    c.live_ = true;
    // Only a live component is listed for updates, and only a started one joins.
    if (c.started_) RefreshUpdates(c);
    c.OnEnable();
    if ((c.LifecycleBits() & kQueueMask) == kLive) [[likely]]
      QueueStart(c);
  } else if (c.live_) {
    Disable(c);
  }
}

// The id is stored beside the pointer so that RunStarts can check the component without touching
// it.
[[gnu::always_inline]] inline void World::QueueStart(Component& c) {
  c.startQueued_ = true;
  pendingStarts_.push_back({&c, c.id()});
}

// The component leaves the updates before OnDisable runs, so the callback already sees it as not
// live.
void World::Disable(Component& c) {
  c.live_ = false;
  RefreshUpdates(c);
  c.OnDisable();
}

void World::ListForSetup(GameObject& o) {
  // Adding three components in a row to one object lists it once. An object may still appear twice
  // with others in between, which is harmless because syncing it again changes nothing. Entries
  // before flushing_ belong to a batch already being flushed and do not count; the size test also
  // keeps back() off an empty list.
  if (pendingObjects_.size() == flushing_ || pendingObjects_.back().id != o.id()) pendingObjects_.emplace_back(o);
}

void World::OnActiveChanged(GameObject& object) {
  if (object.isTemplate()) return;
  Transform* parent = object.transform().parent();
  bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  PropagateActive(object, parentActive);
}

// Carries a change of activity down the tree. It stops where an object's effective state stays the
// same, since nothing below depends on more than that: activating a parent does not reach past a
// child whose own switch is off.
void World::PropagateActive(GameObject& object, bool parentActive) {
  if (object.destroying_) return;
  bool now = parentActive && object.activeSelf_;
  if (now == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = now;
  SceneChanged();
  // Under an open setup the flags change at once but the calls wait for the flush. Sequences are
  // stopped right away in either case.
  if (setupDepth_ > 0) pendingObjects_.emplace_back(object);
  const ObjectId self = object.id();
  const std::uint64_t stamp = ObjectRegistry::Destructions();
  for (std::size_t j = 0; j < object.components_.size(); ++j) {
    Component* c = object.components_[j].get();
    if (!c || c->destroying_) continue;
    if (!now) sequences_.StopAllOwnedBy(c);
    if (setupDepth_ == 0) Sync(*c);
    if (!StillAlive(self, stamp) || object.activeInHierarchy_ != now) return;  // changed again from inside a callback
  }
  // The children as they are now: a callback may reparent them.
  const std::vector<Transform*>& children = object.transform().children();
  if (children.empty()) return;
  const std::size_t begin = activationStack_.size();
  // The children are copied to a shared stack because a callback may change the list itself. They
  // are then read by index, as deeper levels grow the same stack.
  activationStack_.insert(activationStack_.end(), children.begin(), children.end());
  const std::size_t end = activationStack_.size();
  for (std::size_t k = begin; k < end; ++k) {
    if (!StillAlive(self, stamp)) break;
    PropagateActive(activationStack_[k]->gameObject(), object.activeInHierarchy_);
  }
  activationStack_.resize(begin);
}

// Gives every object listed since flushing_ its due calls. A callback can open and close a setup
// of its own; its flush begins at the end of this batch and so handles just the entries it added.
void World::FlushPending() {
  SceneChanged();
  const std::size_t begin = flushing_;
  const std::uint64_t stamp = setupStamp_;
  if (ObjectRegistry::Destructions() != stamp) [[unlikely]]
    return FlushWithLookups(begin, begin, stamp);
  // While nothing is destroyed and no setup is left open, every entry is alive
  // and the batch keeps the size it has now (flushing_ stays as set here): no
  // lookups, no reloads of the list's size. As soon as a callback changes either,
  // the rest of the batch is flushed with lookups.
  flushing_ = pendingObjects_.size();
  for (std::size_t k = begin; k < flushing_; ++k) {
    GameObject& o = *pendingObjects_[k].object;
    // Starts at 1 because the Transform at index 0 gets no lifecycle calls.
    for (std::size_t j = 1; j < o.components_.size(); ++j) {
      Component* c = o.components_[j].get();
      if (!c) [[unlikely]]
        continue;
      // SyncOn, knowing that no setup is open.
      const std::uint64_t bits = c->LifecycleBits();
      if ((bits & (kFreshMask | kCallsAwake)) == kFresh && o.activeInHierarchy_ && !o.destroying_) [[likely]]
        EnableFresh(*c, bits);
      else if ((bits & kFreshMask) == kFresh && o.activeInHierarchy_)
        AwakeAndEnable(*c, o, bits);
      else
        SyncGeneral(*c, o);
      // A destruction may have killed entries further on, and an open setup may add some. The rest
      // of this object is finished first, from the next component, if the object is still alive.
      if (ObjectRegistry::Destructions() != stamp || setupDepth_ != 0) [[unlikely]] {
        if (StillAlive(pendingObjects_[k].id, stamp)) FlushComponents(k, j + 1, stamp);
        return FlushWithLookups(begin, k + 1, stamp);
      }
    }
  }
  pendingObjects_.erase(pendingObjects_.begin() + static_cast<std::ptrdiff_t>(begin), pendingObjects_.end());
  flushing_ = begin;
}

// The careful form of the flush, starting at entry k. If a batch of 4 gains 2 entries from a setup
// left open, flushing_ moves from 4 to 6 when k reaches 4, and the loop goes on through them.
void World::FlushWithLookups(std::size_t begin, std::size_t k, std::uint64_t stamp) {
  for (; k < pendingObjects_.size(); ++k) {
    // Entries listed while this batch is flushed, by a setup left open, form the next.
    if (k == flushing_) flushing_ = pendingObjects_.size();
    // Inactive objects too: a live component may need its OnDisable.
    if (!StillAlive(pendingObjects_[k].id, stamp)) [[unlikely]]
      continue;
    FlushComponents(k, 1, stamp);
  }
  pendingObjects_.erase(pendingObjects_.begin() + static_cast<std::ptrdiff_t>(begin), pendingObjects_.end());
  flushing_ = begin;
  // Entries listed later are measured from here. An enclosing flush keeps its own older stamp in a
  // local, so it still notices what was destroyed meanwhile.
  setupStamp_ = ObjectRegistry::Destructions();
}

// Fetches the entry again for each component, since a callback may make pendingObjects_ move.
// Components added to the object meanwhile are reached too.
void World::FlushComponents(std::size_t k, std::size_t j, std::uint64_t stamp) {
  for (;; ++j) {
    GameObject& o = *pendingObjects_[k].object;
    if (j >= o.components_.size()) break;
    if (Component* c = o.components_[j].get()) [[likely]] {
      SyncOn(*c, o);
      if (!StillAlive(pendingObjects_[k].id, stamp)) [[unlikely]]
        break;
    }
  }
}

// --- instantiation remap ----------------------------------------------------

void detail::CloneRemap::Redirect(ObjectId& id, const void*& p) const {
  const Key* end = keys_ + count_;
  const Key* k = std::lower_bound(keys_, end, id.slot, [](const Key& e, std::uint32_t slot) { return e.from.slot < slot; });
  // The search goes by slot, but the whole id must match. A reference to something outside the
  // copied tree is left as it is and still points at the original.
  if (k == end || !(k->from == id)) return;
  const Entry& e = targets_[static_cast<std::size_t>(k - keys_)];
  // A pointer may refer to a base part within the object, so its distance from the start is
  // carried over. With the original at 1000 and the copy at 5000, a pointer to 1016 becomes 5016.
  std::ptrdiff_t offset = static_cast<const char*>(p) - static_cast<const char*>(k->fromBase);
  p = static_cast<const char*>(e.toBase) + offset;
  id = e.to;
}

void detail::RedirectIntoClone(const CloneRemap& remap, ObjectId& id, const void*& p) { remap.Redirect(id, p); }

// --- finding ----------------------------------------------------------------

GameObject* World::Find(std::string_view path) const {
  // Without a leading slash the path may begin anywhere: "A/B" finds a B whose parent is an A at
  // any depth. With one, A must be a root. A trailing slash adds no part, and "" or "/" finds
  // nothing.
  bool anchored = !path.empty() && path.front() == '/';
  if (anchored) path.remove_prefix(1);
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (parts.empty()) return nullptr;
  for (const auto& o : objects_) {
    if (!o || o->destroying_ || !o->activeInHierarchy_ || o->name != parts.back()) continue;
    const Transform* t = &o->transform();
    bool match = true;
    // The last name has matched, so the rest is compared upwards through the parents. Afterwards t
    // stands at the object of the first name, which the anchored test below relies on.
    for (std::size_t k = parts.size() - 1; k-- > 0;) {
      t = t->parent();
      if (!t || t->gameObject().name != parts[k]) {
        match = false;
        break;
      }
    }
    if (match && anchored && t->parent()) match = false;
    if (match) return o.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  return out;
}

// Keeps one list per tag and fills it again only when the scene's version has moved or a listed
// object no longer has the tag. A later call for the same tag may refill the returned list in
// place, so it should not be held across scene changes.
const std::vector<GameObject*>& World::GameObjectsWithTag(std::string_view tag) const {
  TagList* list = nullptr;
  for (const auto& l : tagLists_)
    if (l->tag == tag) {
      list = l.get();
      break;
    }
  if (!list) {
    // Each list lives behind its own pointer, so references handed out earlier stay valid when
    // tagLists_ grows.
    tagLists_.push_back(std::make_unique<TagList>());
    list = tagLists_.back().get();
    list->tag = std::string(tag);
  }
  bool fresh = list->version == sceneVersion_;
  if (fresh)
    for (const GameObject* o : list->objects)
      if (o->tag != tag) {
        fresh = false;
        break;
      }
  if (!fresh) {
    list->objects.clear();
    for (const auto& o : objects_)
      if (o && !o->destroying_ && o->activeInHierarchy_ && o->tag == tag) list->objects.push_back(o.get());
    list->version = sceneVersion_;
  }
  return list->objects;
}

// Includes inactive objects but no templates, which are kept in a list of their own.
std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroying_) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroying_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}

// --- scenes -----------------------------------------------------------------

void World::LoadScene(int buildIndex) {
  if (!buildList_.At(buildIndex)) {
    log_.Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build list");
    return;
  }
  // Inside a frame just one index is remembered, so of several requests in a frame the last one
  // wins.
  if (inFrame_)
    pendingLoadIndex_ = buildIndex;
  else
    DoLoadScene(buildIndex);
}

void World::LoadScene(std::string_view name) {
  int index = buildList_.IndexOf(name);
  if (index < 0) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build list");
    return;
  }
  LoadScene(index);
}

// Returns null for a scene that is not in the build list. Otherwise the operation can be polled
// for progress while RunSceneSwitch counts down its frames.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
  int index = buildList_.IndexOf(name);
  if (index < 0) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName_ = std::string(name);
  op->buildIndex_ = index;
  op->framesTotal_ = asyncLoadFrames_;
  op->framesLeft_ = asyncLoadFrames_;
  if (asyncLoadFrames_ == 0) {
    // Completes inside the call: the scene is replaced before this returns.
    DoLoadScene(index);
    op->done_ = true;
    op->progress_ = 1.0f;
    return op;
  }
  asyncLoads_.push_back(op);
  return op;
}

void World::RunSceneSwitch() {
  if (pendingLoadIndex_ >= 0) {
    int index = pendingLoadIndex_;
    // Cleared before the load, so that a scene which asks for another scene while being built has
    // its request kept for the next frame.
    pendingLoadIndex_ = -1;
    DoLoadScene(index);
  }
  if (asyncLoads_.empty()) return;
  // Loads run one after another, in the order they were requested.
  auto op = asyncLoads_.front();
  if (op->framesLeft_ > 0) {
    --op->framesLeft_;
    // With 3 frames in total the progress goes 0.3, 0.6, 0.9 over three frames. The fourth loads
    // the scene and sets it to 1. Division by zero cannot occur, as operations with 0 frames are
    // not queued.
    op->progress_ = 0.9f * static_cast<float>(op->framesTotal_ - op->framesLeft_) / static_cast<float>(op->framesTotal_);
    return;
  }
  // Taken off the queue before the scene is built, so a load requested during the build simply
  // joins the end. The local shared pointer keeps the operation alive.
  asyncLoads_.erase(asyncLoads_.begin());
  DoLoadScene(op->buildIndex_);
  op->done_ = true;
  op->progress_ = 1.0f;
}

void World::DoLoadScene(int buildIndex) {
  const SceneDefinition* def = buildList_.At(buildIndex);
  if (!def) return;
  // Gathered before anything is destroyed, because OnDestroy may create objects and make objects_
  // move. Persistent roots are passed over and keep their whole tree. A root destroyed by another
  // root's callback is skipped by DestroyTree.
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (o && !o->destroying_ && !o->transform().parent() && o->residence_ == Residence::Scene) roots.push_back(o.get());
  for (GameObject* r : roots) DestroyTree(*r);
  // Changed after the old objects are gone, so their OnDestroy still sees the scene they belong
  // to.
  activeScene_ = SceneInfo{buildIndex, def->name};
  ++sceneLoads_;
  if (def->build) {
    // Holds back Awake and OnEnable until the whole scene is built, so that they can find objects
    // made later in the build.
    Setup setup(*this);
    def->build(*this);
  }
}

// --- delayed calls ----------------------------------------------------------

namespace {
// The standard heap keeps its greatest element in front, so "later" has to count as less for the
// earliest call to be there. Equal deadlines go by the order of request: of (5, 2), (5, 1) and (9,
// 0), the front is (5, 1).
struct LaterCall {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
  }
};
}  // namespace

// The name is looked up at once, so an unknown method gives a warning here and not when the time
// comes. The call is stored under the name held by the handler table, not the caller's text.
void World::InvokeLater(Component& target, std::string_view method, float seconds) {
  const HandlerTable* table = target.Handlers();
  const HandlerEntry* entry = table ? table->Find(method) : nullptr;
  if (!entry) {
    log_.Warning("Trying to Invoke method: " + target.TypeName() + "." + std::string(method) + " couldn't be called.");
    return;
  }
  delayed_.push_back(
      DelayedCall{time_.scaledNow() + SecondsToMicros(seconds), delayedOrder_++, Ref<Component>(target), entry->name});
  std::push_heap(delayed_.begin(), delayed_.end(), LaterCall{});
}

// An empty method name cancels every waiting call of the component.
void World::CancelInvokes(const Component& target, std::string_view method) {
  ObjectId id = target.id();
  auto before = delayed_.size();
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                [&](const DelayedCall& d) {
                                  return d.target.rawId() == id && (method.empty() || d.method == method);
                                }),
                 delayed_.end());
  // Removing entries from the middle breaks the heap order that RunDelayedCalls depends on, so it
  // is rebuilt, but only if something was removed.
  if (delayed_.size() != before) std::make_heap(delayed_.begin(), delayed_.end(), LaterCall{});
}

bool World::IsInvoking(const Component& target, std::string_view method) const {
  ObjectId id = target.id();
  return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
    return d.target.rawId() == id && (method.empty() || d.method == method);
  });
}

// Takes out all due calls, earliest first, before making any. A handler that invokes itself again
// with a delay of 0 is therefore called in the next frame, instead of keeping this loop going
// forever.
void World::RunDelayedCalls() {
  Micros now = time_.scaledNow();
  while (!delayed_.empty() && delayed_.front().deadline <= now) {
    std::pop_heap(delayed_.begin(), delayed_.end(), LaterCall{});
    delayedDue_.push_back(std::move(delayed_.back()));
    delayed_.pop_back();
  }
  for (std::size_t i = 0; i < delayedDue_.size(); ++i) {
    // The target may have been destroyed since the request, even by a handler called just before;
    // its Ref then gives null and the call is dropped.
    if (Component* c = delayedDue_[i].target.get()) c->CallHandler(delayedDue_[i].method);
  }
  delayedDue_.clear();
}

}  // namespace platform
