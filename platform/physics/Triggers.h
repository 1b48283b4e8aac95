#pragma once
// Trigger contacts between colliders (see Physics.h): the engine side of
// Component::OnTriggerEnter.
//
// Detection is opt-in per world: Triggers::Install(world) adds a frame hook in
// the Update phase (after component updates, so movement made in Update counts;
// before sequences). Every check looks at the enabled colliders on objects active
// in the hierarchy. Two colliders of different objects, at least one of them a
// trigger, are in contact while their volumes overlap: boxes as their world
// bounds (a rotated box counts as the box around it), spheres as spheres;
// touching counts. A contact that exists now and did not at the previous check
// begins: OnTriggerEnter(other collider) is called on every component of the one
// object, then on every component of the other (disabled components included,
// so a response can enable them). Objects take part in the order the scene finds
// their colliders (creation order); the pair's earlier collider's object is
// called first. A contact that goes on is not reported again; one that ends and
// begins again is.
//
// Components destroyed by a response (also at once) get no further calls.
//
// Cost: the colliders come from the world's registry (Colliders), not a search of
// the scene; only pairs with a trigger are compared (each of a few triggers with
// every volume, many triggers through a sort and sweep along x), on the volumes'
// loose boxes first (a trigger's exact box; for the others the object's world
// pose is composed from its parent's, read once a pass for the parents colliders
// share, and with few triggers a box is first placed as the cheaper cube of its
// reach); once its lists have grown, a pass allocates nothing.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace platform {

class Transform;
class World;

class Triggers {
 public:
  // Installs detection in `world` once and returns it; later calls return the same one.
  static Triggers& Install(World& world);
  // The detection installed in `world`, or nullptr.
  static Triggers* Of(World& world);

  explicit Triggers(World& world) : world_(world) {}
  Triggers(const Triggers&) = delete;
  Triggers& operator=(const Triggers&) = delete;

  // One detection pass, as the frame hook runs it.
  void Check();
  // Contacts found by the last pass.
  std::size_t contactCount() const { return contacts_.size(); }

 private:
  struct Contact {
    std::uint64_t a, b;  // collider ids, the earlier collider first
    std::uint32_t first, second;  // their positions in the pass, for the call order
    Collider* firstCollider;
    Collider* secondCollider;
  };

  struct Volume {
    Collider* collider;
    std::uint32_t index;  // position in the pass
    Vector3 lo, hi;       // the loose box, holding `bounds`
    Bounds bounds;        // the collider's bounds(), asked for only when the loose boxes meet
    bool exact;           // `bounds` is set
    bool sphere;
    float radius;
    bool trigger;
  };

  // A parent's world pose, read once a pass.
  struct ParentPose {
    const Transform* parent;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    bool identity;
  };

  // A volume's world pose: the object's own values or the ones composed here.
  struct WorldPose {
    const Vector3* p;
    const Quaternion* r;
    const Vector3* s;
  };

  void AddVolume(const Colliders::Entry& e, std::uint32_t index);
  bool PoseFor(const Colliders::Entry& e, WorldPose& pose);
  void LooseBox(const Colliders::Entry& e, const WorldPose* pose, Vector3& lo, Vector3& hi);
  bool MeetsATrigger(const Vector3& lo, const Vector3& hi) const;
  const ParentPose& PoseOf(const Transform& parent);
  Volume& Exact(std::uint32_t slot);
  void TestPair(std::uint32_t p, std::uint32_t q);

  void SendToObject(const Ref<GameObject>& object, const Ref<Collider>& other);

  World& world_;
  // Scratch of a pass, kept to reuse its capacity.
  std::vector<Volume> volumes_;
  std::vector<std::uint32_t> order_;
  std::vector<Contact> contacts_;  // sorted by (a, b)
  std::vector<Contact> current_;
  std::vector<Contact> begun_;
  std::vector<Ref<Collider>> begunColliders_;  // two for each of begun_
  static constexpr std::size_t kFewTriggers = 16;
  std::vector<std::uint32_t> triggers_;
  struct TriggerBox {
    Vector3 lo, hi;
  };
  std::vector<TriggerBox> triggerBoxes_;  // of triggers_, in that order
  std::vector<std::uint32_t> openTriggers_;
  std::vector<std::uint32_t> openOthers_;
  std::vector<Component*> components_;
  std::vector<Ref<Component>> targets_;
  static constexpr std::size_t kParents = 4;
  ParentPose parents_[kParents];
  std::size_t parentsHeld_ = 0;
  std::size_t nextParent_ = 0;
  // The last pose composed under a parent that is not at the identity.
  Vector3 composedPosition_;
  Quaternion composedRotation_;
  Vector3 composedScale_;
};

}  // namespace platform
