#pragma once
// Navigation: a walkable grid on the ground plane, paths over it, and agents that
// walk their paths.
//
// The mesh of a scene is a NavMeshSurface component on one of its objects (it
// ends with its scene like any other object). Agents and path queries use the
// first active surface of the loaded scene (World::FindObjectsOfType order); with
// no surface every path is invalid.
//
// The grid lies in the plane y = origin.y and covers `width` x `depth` square
// cells of `cellSize`, from `origin` towards +x and +z. Heights are ignored when a
// point is placed on the grid: only its x and z count. Paths move between the
// eight neighbouring cells; a diagonal step needs both side cells walkable, so
// paths never cut the corner of a blocked cell. Costs are whole numbers
// (10 straight, 14 diagonal) and ties are broken by cell index, so a path depends
// only on the grid and the two points.
//
// Path status, as the game expects it:
//   PathComplete  the target's cell is walkable and connected to the start's cell;
//                 the last corner is the target itself (at the grid's height)
//   PathPartial   the target lies on the grid but cannot be reached (its cell is
//                 blocked or cut off); the path leads to the centre of the
//                 reachable cell nearest to the target
//   PathInvalid   the start is off the grid or in a blocked cell, or the target is
//                 off the grid; there are no corners

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class World;

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  // From the start point to the end point, at the grid's height; keeps its
  // capacity when reused.
  std::vector<Vector3> corners;

  void Clear() {
    status = NavMeshPathStatus::PathInvalid;
    corners.clear();
  }
};

class NavGrid {
 public:
  NavGrid() = default;
  NavGrid(Vector3 origin, float cellSize, int width, int depth);

  Vector3 origin() const { return origin_; }
  float cellSize() const { return cellSize_; }
  int width() const { return width_; }
  int depth() const { return depth_; }

  // Cell coordinates of a point; false when it is off the grid.
  bool CellOf(Vector3 point, int& x, int& z) const;
  Vector3 CellCenter(int x, int z) const;
  bool InGrid(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < depth_; }
  bool IsWalkable(int x, int z) const;
  // Whether the point lies on a walkable cell.
  bool IsOnMesh(Vector3 point) const;

  void SetBlocked(int x, int z, bool blocked = true);
  // Blocks (or clears) every cell whose centre lies in the x-z rectangle between
  // the two corners (inclusive); heights are ignored.
  void SetBlockedArea(Vector3 cornerA, Vector3 cornerB, bool blocked = true);

  // Fills `path` (its capacity is reused) and returns its status.
  NavMeshPathStatus CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;

 private:
  int Index(int x, int z) const { return z * width_ + x; }

  Vector3 origin_;
  float cellSize_ = 1.0f;
  int width_ = 0;
  int depth_ = 0;
  std::vector<std::uint8_t> blocked_;

  // Search scratch, kept between queries so that a query allocates only when the
  // grid is searched for the first time. The search runs on the grid with a
  // border of blocked cells around it (walkable_, made again after a change), so
  // no step needs a bounds test; its cell numbers keep the order of Index.
  struct Open {
    std::uint64_t fh;  // f in the high half, h in the low
    int cell;
  };
  void MakeWalkable() const;
  mutable std::vector<std::uint8_t> walkable_;
  mutable bool walkableStale_ = true;
  mutable std::vector<int> g_;
  mutable std::vector<int> parent_;
  mutable std::vector<std::uint32_t> seen_;    // == stamp_: g_ and parent_ are valid
  mutable std::vector<std::uint32_t> closed_;  // == stamp_: settled
  mutable std::uint32_t stamp_ = 0;
  mutable std::vector<Open> open_;
  // open_ for grids whose f, h and cell fit one word: a heap for every two values
  // of f from the start's; the first bucketsUsed_ may hold entries.
  mutable std::vector<std::vector<std::uint64_t>> buckets_;
  mutable std::size_t bucketsUsed_ = 0;
  mutable std::vector<int> cells_;
};

// The navigation mesh of a scene. Draws its outline and blocked cells as debug
// shapes.
class NavMeshSurface final : public Behaviour<NavMeshSurface> {
 public:
  NavGrid grid;

  // The surface agents of `world` use: the first active one, or nullptr. Enabled
  // surfaces list themselves with their world, so this is not a search of the scene.
  static NavMeshSurface* Find(const World& world);

  // Fills `path` from `grid`. A path without storage of its own (a new one, or one
  // whose corners were handed to an agent) first takes a corner buffer given back
  // through RecycleCorners, so agents placed where others were removed allocate
  // nothing for their paths.
  NavMeshPathStatus CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;
  // Keeps the storage of `corners` for a later path (NavMeshAgent gives its own
  // back when it is destroyed); `corners` is left empty either way.
  void RecycleCorners(std::vector<Vector3>& corners) const;
  std::size_t spareCornerBuffers() const { return spareCorners_.size(); }

  void OnDrawGizmos() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  mutable std::vector<std::vector<Vector3>> spareCorners_;
};

// Walks the scene's navigation surface towards a destination at `speed` units
// per second of scaled time, in the ground plane (its height stays as it is).
// With `updateRotation` it faces the direction it walks in. When it is destroyed
// it gives its path's storage to the surface it last used (from its OnDestroy on
// it has no path and no corners).
class NavMeshAgent final : public Behaviour<NavMeshAgent> {
 public:
  NavMeshAgent() = default;
  // A copy takes the settings, not the path being walked.
  NavMeshAgent(const NavMeshAgent& o);

  float speed = 3.5f;
  // Stops this far (along the path) before the end.
  float stoppingDistance = 0.0f;
  bool updateRotation = true;
  bool isStopped = false;

  // A path from the agent's position to `target`. True when the path leads
  // somewhere (complete or partial).
  bool CalculatePath(Vector3 target, NavMeshPath& path) const;
  // Computes a path and walks it (also a partial one). False, and no walking,
  // when the path is invalid.
  bool SetDestination(Vector3 target);
  // Walks a path computed for `target` from where the agent stands (CalculatePath),
  // as SetDestination(target) would, without searching again. The path's corners
  // are taken over; `path` is left empty.
  bool SetPath(NavMeshPath&& path, Vector3 target);
  // Forgets the path; the agent stands still.
  void ResetPath();

  Vector3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  NavMeshPathStatus pathStatus() const { return path_.status; }
  const NavMeshPath& path() const { return path_; }
  // Distance left along the path, in the ground plane.
  float remainingDistance() const;
  bool isOnNavMesh() const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  NavMeshSurface* Surface() const;
  // remainingDistance() from `at`.
  float RemainingFrom(Vector3 at) const;
  // Whether remainingDistance() from a point `first` away from the next corner is
  // surely more than `bound`, judged from rest_ with room for the rounding of
  // either sum, so without adding up the path again on every frame.
  bool SurelyMoreLeftThan(float first, double bound);

  mutable Ref<NavMeshSurface> surface_;
  NavMeshPath path_;
  // The length of the path from corner restCorner_ to its end, summed from the
  // end; measured again when the next corner changes (restCorner_ is npos for a
  // new path).
  float rest_ = 0.0f;
  std::size_t restCorner_ = static_cast<std::size_t>(-1);
  std::size_t nextCorner_ = 0;
  Vector3 destination_;
  bool hasPath_ = false;
};

}  // namespace platform
