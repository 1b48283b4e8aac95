#pragma once
// The world: owns the loaded scene, the objects that survive scene loads, the
// template assets, the clocks, the sequence scheduler, the delayed calls, the
// random source, the log, the preferences store and the other services.
//
// One world exists at a time (World::Current()). Ending a world ends the run:
// objects are released without further lifecycle calls. Making a world resets every
// static state the game keeps (see StaticReset.h), so each test starts clean.
// See Lifecycle.h for the order of calls within a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/time/Sequence.h"
#include "platform/core/Services.h"
#include "platform/time/Time.h"

namespace platform {

namespace detail {
// Original tree -> copy, for the Refs copied while World::Instantiate copies
// components (see activeCloneRemap in Object.h).
class CloneRemap {
 public:
  // An original of the tree, by slot.
  struct Key {
    ObjectId from;
    const void* fromBase;  // the original's complete object
  };
  // Its copy (possibly not made yet).
  struct Entry {
    void* toBase;  // the copy's complete object
    ObjectId to;
  };
  void Clear() {
    keys_ = nullptr;
    count_ = 0;
  }
  // Reads the keys from `sorted` (a plan's, in slot order) without copying them:
  // they must stay as they are while the table is in use, or be made the table's
  // own first (OwnKeys). Targets are filled in with Target before the copies are
  // made.
  void Load(const std::vector<Key>& sorted) {
    keys_ = sorted.data();
    count_ = sorted.size();
    if (targets_.size() < count_) targets_.resize(count_);
  }
  // Copies the keys into the table: for a table set aside while a copy
  // constructor instantiates, which may work out a plan again.
  void OwnKeys() {
    if (keys_ == owned_.data()) return;
    owned_.assign(keys_, keys_ + count_);
    keys_ = owned_.data();
  }
  void Target(std::uint32_t index, void* toBase, ObjectId to) { targets_[index] = Entry{toBase, to}; }
  const Entry& At(std::uint32_t index) const { return targets_[index]; }
  // Redirects when `id` is one of the originals; `p` points into the object named by it.
  void Redirect(ObjectId& id, const void*& p) const;

 private:
  const Key* keys_ = nullptr;
  std::size_t count_ = 0;
  std::vector<Key> owned_;
  std::vector<Entry> targets_;  // by the keys' positions; at least count_
};

// What copying a tree takes, worked out once per original and kept on it until
// its structure changes (a component or child added or removed, a child moved;
// see GameObject::TreeChanged): the objects in the order they are made, the
// components to copy, and the remap table's keys in slot order. Field values are
// not kept: the copies read them from the original.
struct ClonePlan {
  static constexpr std::uint32_t kRoot = 0xffffffffu;
  struct Node {
    const GameObject* original;
    std::uint32_t parent;  // index of the parent's node; kRoot for the original itself
    std::uint32_t firstComponent;
    std::uint32_t componentCount;
    std::uint32_t objectEntry;     // positions in `entries`
    std::uint32_t transformEntry;
  };
  struct Copy {
    const Component* original;
    std::uint32_t entry;
    // Component::OverridesUpdate of the original; a copy's class is the
    // original's, or (for a class derived from a Behaviour's Self without its
    // own) Self, for which true is the safe answer.
    bool overridesUpdate;
    // Component::PooledCopyBytes of the original: its copy's storage comes from the
    // pool without a call when not 0.
    std::uint32_t pooledBytes;
  };
  std::vector<Node> nodes;
  std::vector<Copy> copies;
  std::vector<CloneRemap::Key> entries;  // by slot
  bool valid = false;
};
}  // namespace detail

// Frame phases services can hook into, in the order they run within a frame.
enum class FramePhase {
  Input,         // input sampled
  Services,      // outside services deliver their events (ads, remote config)
  Update,        // after component updates
  Sequences,     // after sequences are resumed
  Late,          // tweens and other animation, after delayed calls
  EndOfFrame,    // after destruction and scene switches
};

struct WorldOptions {
  std::uint64_t seed = 0;
  // Frames an asynchronous scene load takes (at least 1).
  int asyncLoadFrames = 5;
  // Null means an in-memory store.
  std::shared_ptr<IPreferences> preferences;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();

  // --- services -----------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  IPreferences& prefs() { return *prefs_; }
  void SetPreferences(std::shared_ptr<IPreferences> prefs);
  Services& services() { return services_; }
  SequenceScheduler& sequences() { return sequences_; }

  // --- frame loop ---------------------------------------------------------
  // Runs one frame of `unscaledSeconds` real time.
  void Step(float unscaledSeconds);
  void StepFrames(int frames, float unscaledSeconds);
  // Steps frames of `frameSeconds` until at least `seconds` of real time passed.
  void Advance(float seconds, float frameSeconds);
  bool inFrame() const { return inFrame_; }
  // Called once per frame in the given phase, in the order added. Returns an id for RemoveFrameHook.
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  // --- objects ------------------------------------------------------------
  // A new active root object in the loaded scene (under `parent` if given).
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // A template asset: never runs, invisible to the finds, outlives scenes.
  GameObject& CreateTemplate(std::string name);
  // A copy of `original` (template or scene object) with its children, at a world
  // position and rotation, optionally under a parent. The copy is configured
  // before any of its components is created. Its name gets "(Clone)".
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

  // Destroyed at the end of the frame (at once when called outside a frame is not
  // wanted: use DestroyImmediate).
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Destroyed at once: disabled, destroyed, and absent to every Ref.
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);
  void DontDestroyOnLoad(GameObject& object);

  // --- finding ------------------------------------------------------------
  // Order: objects in creation order, components in the order they were added.
  // Only objects active in the hierarchy are searched; disabled components count.
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  template <class T>
  T* FindObjectOfType() const;
  // By name, or by a "/"-separated path (a leading "/" anchors it at a root).
  // Active objects only.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The same objects, in the same order, from a list the world keeps per tag: at
  // most one scan per frame and no allocation while the scene is unchanged. The
  // list is valid until the next frame begins, an object is made, destroyed,
  // activated or deactivated, a component is added, or a setup closes; it is made
  // again when one of those happened or one of its objects no longer has the tag.
  // Tags are set when objects are built: a tag given inside a frame to an object
  // outside the list shows from the next of those changes on.
  const std::vector<GameObject*>& GameObjectsWithTag(std::string_view tag) const;
  // Every live object of the loaded scene and the persistent set, in creation order.
  std::vector<GameObject*> AllObjects() const;
  std::vector<GameObject*> RootObjects() const;

  // --- setup --------------------------------------------------------------
  // While a setup is open, objects and components are made without lifecycle
  // calls; closing the outermost one creates and enables everything made in it.
  class Setup {
   public:
    explicit Setup(World& w) : world_(w) { ++world_.setupDepth_; }
    ~Setup() {
      if (--world_.setupDepth_ == 0) world_.FlushPending();
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

   private:
    World& world_;
  };
  bool inSetup() const { return setupDepth_ > 0; }

  // --- scenes -------------------------------------------------------------
  void SetBuildList(BuildList list) { buildList_ = std::move(list); }
  const BuildList& buildList() const { return buildList_; }
  // Replaces the loaded scene. Inside a frame the switch happens at the end of the
  // frame; outside one, at once. An unknown index or name logs an error and does nothing.
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  // Null (with an error logged) when the name is not in the build list.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  const SceneInfo& activeScene() const { return activeScene_; }
  int sceneLoadCount() const { return sceneLoads_; }

  // --- delayed calls ------------------------------------------------------
  void InvokeLater(Component& target, std::string_view method, float seconds);
  void CancelInvokes(const Component& target, std::string_view method = {});
  bool IsInvoking(const Component& target, std::string_view method = {}) const;

  // Lifecycle plumbing used by GameObject and Component.
  void Sync(Component& c);
  void OnActiveChanged(GameObject& root);
  // A component whose Update has nothing to do may leave the update list until it
  // has (see Component::PauseUpdates).
  void PauseUpdates(Component& c, bool paused);
  // Place in the update order.
  struct UpdateKey {
    std::uint64_t object;
    std::uint64_t component;
  };

 private:
  friend class GameObject;
  friend class Component;

  struct DelayedCall {
    Micros deadline;
    std::uint64_t order;
    Ref<Component> target;
    std::string_view method;  // the handler table's own name: no copy per call
  };

  GameObject& NewObject(std::string name, Residence residence);
  // Registers and lists a new object and gives it its transform, with room for
  // `componentCapacity` components.
  // Takes `made` over (it is deleted if it cannot be listed). Inlined into its callers.
  [[gnu::always_inline]] inline GameObject& Place(GameObject* made, Residence residence, std::size_t componentCapacity);
  [[gnu::always_inline]] inline void Adopt(GameObject& object, Transform* parent);
  // `rootName` is the copy's name, given as it is made (a copy constructor that
  // instantiates may change what it refers to afterwards).
  GameObject& CloneTree(const GameObject& original, Transform* parent, Residence residence, const std::string& rootName);
  GameObject& CloneTreeNested(const GameObject& original, Transform* parent, Residence residence,
                              const std::string& rootName);
  // The copy under `parent`, named "<original>(Clone)" from the start; the caller holds the setup open.
  GameObject& CloneNamed(const GameObject& original, Transform* parent);
  // The original's plan, worked out again when it no longer holds.
  const detail::ClonePlan& MakePlan(const GameObject& original);
  // Inlined into CloneTree, its only caller.
  [[gnu::always_inline]] inline GameObject& CloneStructure(const detail::ClonePlan& plan, Transform* parent,
                                                            Residence residence, const std::string& rootName);
  // The outermost setup closed: creates and enables what was made or changed in it.
  void FlushPending();
  // Sync of a component of `o` (not its transform) on an object that is no template.
  void SyncOn(Component& c, GameObject& o);
  // Lists `o` for the open setup's lifecycle pass, unless it is the last one listed.
  [[gnu::noinline]] void ListForSetup(GameObject& o);
  // OnDisable of a live component.
  [[gnu::noinline]] void Disable(Component& c);
  void PropagateActive(GameObject& object, bool parentActive);
  void DeactivateSubtree(GameObject& object);
  // `detachInBatch`: the end-of-frame pass, which sweeps the parents' child lists once at its end.
  void DestroyTree(GameObject& object, bool detachInBatch = false);
  void DestroyComponentNow(Component& component);
  void RunStarts();
  void RunUpdates();
  void RefreshUpdates(Component& c) {
    const bool eligible = c.wantsUpdate_ && c.live_ && c.started_ && !c.updatesPaused_ && !c.destroying_;
    if (eligible != (c.updateSlot_ != Component::kNotListed)) ChangeUpdateListing(c, eligible);
  }
  void ChangeUpdateListing(Component& c, bool eligible);
  void SettleUpdates();
  static UpdateKey KeyOf(const Component& c);
  void RunDelayedCalls();
  void RunDestroys();
  void RunSceneSwitch();
  void DoLoadScene(int buildIndex);
  void RunHooks(FramePhase phase);
  void Compact();
  void SceneChanged() { ++sceneVersion_; }

  Time time_;
  Random random_;
  Log log_;
  std::shared_ptr<CapturedLogSink> defaultSink_;
  std::shared_ptr<IPreferences> prefs_;
  Services services_;
  SequenceScheduler sequences_{time_};
  BuildList buildList_;
  SceneInfo activeScene_;
  int asyncLoadFrames_ = 5;
  int sceneLoads_ = 0;

  std::vector<std::unique_ptr<GameObject>> objects_;    // scene and persistent, creation order
  std::vector<std::unique_ptr<GameObject>> templates_;  // template assets
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed, freed at the end of the frame
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::uint64_t nextCreationOrder_ = 1;
  // Components that get Update: started, enabled, on an active object, wanting
  // updates and not paused; in (object creation, component) order. Kept as
  // components change; holes are closed and joiners merged before the next pass.
  std::vector<Component*> updateList_;
  std::vector<UpdateKey> updateKeys_;  // parallel to updateList_
  std::vector<Component*> updatePending_;
  std::vector<std::pair<UpdateKey, Component*>> mergeScratch_;
  std::size_t updateCursor_ = 0;
  bool updating_ = false;
  bool updateHoles_ = false;
  bool needsCompact_ = false;

  struct PendingCopy {
    GameObject* object;
    const Component* original;
    void* storage;
    ObjectId id;
    bool overridesUpdate;
  };
  detail::CloneRemap cloneRemap_;
  std::vector<PendingCopy> cloneCopies_;
  std::string cloneNameOf_;  // the original name cloneName_ was made from
  std::string cloneName_ = "(Clone)";  // "<cloneNameOf_>(Clone)"

  // Entries of the lifecycle lists name what was alive when listed and are skipped
  // once it is destroyed. Each list keeps ObjectRegistry::Destructions() from no
  // later than its first entry: while that has not moved, no entry needs a lookup.
  struct PendingObject {
    explicit PendingObject(GameObject& o) : object(&o), id(o.id()) {}
    GameObject* object;
    ObjectId id;
  };
  struct PendingStart {
    Component* component;
    ObjectId id;
  };
  static bool StillAlive(const ObjectId& id, std::uint64_t stamp) {
    return ObjectRegistry::Destructions() == stamp || IsAliveAfterDestructions(id);
  }
  [[gnu::noinline]] static bool IsAliveAfterDestructions(const ObjectId& id);
  int setupDepth_ = 0;
  std::uint64_t setupStamp_ = 0;  // when the last flush ended
  // Made or changed during a setup. The first `flushing_` entries belong to flushes
  // in progress (an Awake that instantiates flushes its own setup inside another
  // flush); the rest to the open setup.
  std::vector<PendingObject> pendingObjects_;
  std::size_t flushing_ = 0;
  // In the order queued; a Start that queues another runs it in the same pass.
  std::vector<PendingStart> pendingStarts_;
  std::uint64_t startsStamp_ = 0;  // when the last start pass ended
  std::vector<Ref<GameObject>> pendingDestroyObjects_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  // Scratch kept for its capacity, so that frames which make and destroy objects
  // allocate nothing once warm.
  std::vector<Ref<GameObject>> destroyObjectsScratch_;
  std::vector<Ref<Component>> destroyComponentsScratch_;
  std::vector<GameObject*> treeStack_;
  std::vector<Transform*> activationStack_;  // children being activated, shared by nested calls
  std::vector<Transform*> detachedParents_;

  std::vector<DelayedCall> delayed_;  // heap by (deadline, order)
  std::vector<DelayedCall> delayedDue_;
  std::uint64_t delayedOrder_ = 0;

  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
  int pendingLoadIndex_ = -1;

  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<std::unique_ptr<Hook>> hooks_;
  int nextHookId_ = 1;

  bool inFrame_ = false;

  struct TagList {
    std::string tag;
    std::vector<GameObject*> objects;
    std::uint64_t version = 0;
  };
  std::uint64_t sceneVersion_ = 1;  // moves on with every change the tag lists depend on
  mutable std::vector<std::unique_ptr<TagList>> tagLists_;
};

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
  std::vector<T*> out;
  for (const auto& o : objects_) {
    if (!o || o->destroying_ || !o->activeInHierarchy_) continue;
    for (const auto& c : o->components_)
      if (c && !c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* World::FindObjectOfType() const {
  for (const auto& o : objects_) {
    if (!o || o->destroying_ || !o->activeInHierarchy_) continue;
    for (const auto& c : o->components_)
      if (c && !c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

}  // namespace platform
