/*
 * Finds grid paths with an A* search, keeps a per-world list of enabled surfaces, and moves agents
 * along the corners found. An agent asks its surface for a path, the surface lends a spare corner
 * buffer if the path has no storage and hands the query to its grid, and the agent's Update then
 * spends each frame's step on the corners in turn. The search works on scratch arrays held in the
 * grid and changed by const queries, so two queries on one grid must not overlap. Agents pause
 * their updates when they have no path and resume when given one.
 */
#include "platform/physics/Navigation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "platform/debug/DebugDraw.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// 14 to 10 is close to the square root of two, and whole numbers keep cost sums exact, so equal
// costs compare as equal.
constexpr int kStraight = 10;
constexpr int kDiagonal = 14;
// Neighbour order is fixed: it is part of what makes paths reproducible.
constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
// Entries 0 to 3 are the straight steps, 4 to 7 the diagonals. The search pairs them by position
// with its side-cell tests: entry 5 is (+1, -1), so it needs east and south.
constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};

float HorizontalDistance(Vector3 a, Vector3 b) {
  float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

// --- grid --------------------------------------------------------------------

NavGrid::NavGrid(Vector3 origin, float cellSize, int width, int depth)
    : origin_(origin),
      cellSize_(cellSize > 0.0f ? cellSize : 1.0f),
      width_(std::max(0, width)),
      depth_(std::max(0, depth)),
      blocked_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_), 0) {}

bool NavGrid::CellOf(Vector3 p, int& x, int& z) const {
  // Rounding down, not towards zero, keeps points just before the origin out: -0.3 becomes -1,
  // where a plain cast would give cell 0.
  float fx = std::floor((p.x - origin_.x) / cellSize_);
  float fz = std::floor((p.z - origin_.z) / cellSize_);
  // The negated form also turns away coordinates that are not a number. It has to come before the
  // casts, since converting a float outside the range of int is undefined.
  if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(width_) && fz < static_cast<float>(depth_))) return false;
  x = static_cast<int>(fx);
  z = static_cast<int>(fz);
  // For very large grids the float form of the size can round up, so the whole numbers are tested
  // again.
  return InGrid(x, z);
}

Vector3 NavGrid::CellCenter(int x, int z) const {
  return {origin_.x + (static_cast<float>(x) + 0.5f) * cellSize_, origin_.y,
          origin_.z + (static_cast<float>(z) + 0.5f) * cellSize_};
}

bool NavGrid::IsWalkable(int x, int z) const {
  return InGrid(x, z) && blocked_[static_cast<std::size_t>(Index(x, z))] == 0;
}

bool NavGrid::IsOnMesh(Vector3 p) const {
  int x, z;
  return CellOf(p, x, z) && IsWalkable(x, z);
}

// A cell off the grid is ignored. The change reaches the search through the stale flag, which
// makes the next query that gets as far as searching rebuild walkable_.
void NavGrid::SetBlocked(int x, int z, bool blocked) {
  if (!InGrid(x, z)) return;
  blocked_[static_cast<std::size_t>(Index(x, z))] = blocked ? 1 : 0;
  walkableStale_ = true;
}

// Copies blocked_ with its meaning turned round (1 is walkable) into a grid two cells wider and
// deeper, whose border stays 0. With a width of 3 a row has 5 entries, and cell (0, 0) lands at 1
// * 5 + 1 = 6.
void NavGrid::MakeWalkable() const {
  const std::size_t w = static_cast<std::size_t>(width_) + 2, d = static_cast<std::size_t>(depth_) + 2;
  walkable_.assign(w * d, 0);
  for (int z = 0; z < depth_; ++z)
    for (int x = 0; x < width_; ++x)
      walkable_[static_cast<std::size_t>(z + 1) * w + static_cast<std::size_t>(x + 1)] =
          blocked_[static_cast<std::size_t>(Index(x, z))] == 0 ? 1 : 0;
  walkableStale_ = false;
}

void NavGrid::SetBlockedArea(Vector3 a, Vector3 b, bool blocked) {
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), z0 = std::min(a.z, b.z), z1 = std::max(a.z, b.z);
  // Only the cells around the rectangle are visited; the centre test decides.
  auto range = [this](float lo, float hi, float origin, int count, int& first, int& last) {
    first = 0;
    last = count - 1;
    // A centre lies half a cell in, so exact limits would subtract 0.5 from both; these are a cell
    // wider on each side to allow for rounding. With origin 0, cell size 1 and an area from 3 to
    // 5, f is 1.5 and l is 5.5, so cells 1 to 6 are visited and the centre test keeps 3 and 4.
    const float f = (lo - origin) / cellSize_ - 1.5f, l = (hi - origin) / cellSize_ + 0.5f;
    // Without finite limits the full range set above stays, and the centre test alone decides.
    if (!std::isfinite(f) || !std::isfinite(l)) return;
    // The area lies wholly beside the grid; a last of -1 makes the loop below run zero times.
    if (f > static_cast<float>(count) || l < -1.0f) {
      last = -1;
      return;
    }
    // Values are clamped while still floats, so that the cast to int stays in range.
    first = std::max(0, static_cast<int>(std::max(f, -1.0f)));
    last = std::min(count - 1, static_cast<int>(std::min(l, static_cast<float>(count))) + 1);
  };
  int xFirst, xLast, zFirst, zLast;
  range(x0, x1, origin_.x, width_, xFirst, xLast);
  range(z0, z1, origin_.z, depth_, zFirst, zLast);
  for (int z = zFirst; z <= zLast; ++z)
    for (int x = xFirst; x <= xLast; ++x) {
      Vector3 c = CellCenter(x, z);
      if (c.x >= x0 && c.x <= x1 && c.z >= z0 && c.z <= z1) SetBlocked(x, z, blocked);
    }
}

NavMeshPathStatus NavGrid::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
  path.Clear();
  int sx, sz, tx, tz;
  // Clear has set the status to PathInvalid, which is what returns here. A blocked target is let
  // through on purpose of the partial result: the search then ends at the nearest reachable cell.
  if (!CellOf(from, sx, sz) || !IsWalkable(sx, sz) || !CellOf(to, tx, tz)) return path.status;

  if (walkableStale_ || walkable_.size() != static_cast<std::size_t>(width_ + 2) * static_cast<std::size_t>(depth_ + 2))
    MakeWalkable();
  // Cells of the bordered grid: (x, z) is (z + 1) * stride + x + 1.
  const int stride = width_ + 2;
  const std::size_t n = walkable_.size();
  // The scratch arrays follow the size of the bordered grid. Marks of 0 mean not yet touched, as a
  // running query's stamp is at least 1.
  if (g_.size() != n) {
    g_.assign(n, 0);
    parent_.assign(n, -1);
    seen_.assign(n, 0);
    closed_.assign(n, 0);
    stamp_ = 0;
  }
  // A new stamp makes the marks of earlier queries out of date without clearing the arrays. When
  // the counter wraps to 0, old marks could match coming stamps, so both arrays are wiped and
  // counting starts again at 1.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    std::fill(closed_.begin(), closed_.end(), 0u);
    stamp_ = 1;
  }
  // The cost over open ground: as many diagonals as the shorter side, the rest straight. For 5
  // across and 2 along it is 10 * 5 + 4 * 2 = 58, the same as two diagonals and three straight
  // steps. Blocked cells can only make the real cost higher, so this never overestimates.
  auto heuristic = [&](int x, int z) {
    int dx = std::abs(x - tx), dz = std::abs(z - tz);
    return kStraight * std::max(dx, dz) + (kDiagonal - kStraight) * std::min(dx, dz);
  };
  int offset[8];
  for (int k = 0; k < 8; ++k) offset[k] = kDz[k] * stride + kDx[k];
  const std::uint8_t* walk = walkable_.data();
  const int start = (sz + 1) * stride + sx + 1, target = (tz + 1) * stride + tx + 1;
  g_[static_cast<std::size_t>(start)] = 0;
  parent_[static_cast<std::size_t>(start)] = -1;
  seen_[static_cast<std::size_t>(start)] = stamp_;

  bool found = false;
  // The fallback end for a target that is not reached; a bestD2 of -1 means that no cell has been
  // settled yet.
  int best = start;
  long bestD2 = -1;
  int bestG = 0;
  // The open list gives the entry of least f, then least h, then least cell
  // (cells are numbered in Index order; f and h are never negative). `push(f, h,
  // cell)`, `pop()` (giving the cell) and `empty()` are those of one of the two
  // lists below.
  auto search = [&](auto push, auto pop, auto empty) {
    push(heuristic(sx, sz), heuristic(sx, sz), start);
    while (!empty()) {
      const int cur = pop();
      const auto ucur = static_cast<std::size_t>(cur);
      // A cell is pushed again when a cheaper way to it turns up, and the old entry stays in the
      // list. The cheaper one comes out first, so later ones for the same cell are dropped here.
      if (closed_[ucur] == stamp_) continue;
      closed_[ucur] = stamp_;
      // The test is made when the target is taken out, not when it is first reached, because only
      // then is its cost final.
      if (cur == target) {
        found = true;
        break;
      }
      // Takes the border off again, as the heuristic and the distance use grid coordinates.
      const int cx = cur % stride - 1, cz = cur / stride - 1;
      const long d2 = static_cast<long>(cx - tx) * (cx - tx) + static_cast<long>(cz - tz) * (cz - tz);
      const int gc = g_[ucur];
      // Nearest by straight-line distance wins, then the cheaper to reach, then the lower cell
      // number, so the choice does not depend on the order of visits. With an unreachable target
      // the loop runs until the whole connected area has been compared.
      if (bestD2 < 0 || d2 < bestD2 || (d2 == bestD2 && (gc < bestG || (gc == bestG && cur < best)))) {
        best = cur;
        bestD2 = d2;
        bestG = gc;
      }
      // Each step leads to a cell of its own, so the steps may be taken in any order.
      auto step = [&](int k, int cost) __attribute__((always_inline)) {
        const int nb = cur + offset[k];
        const auto unb = static_cast<std::size_t>(nb);
        // The border reads as not walkable, so a step over the edge ends here and cur is always an
        // inner cell, whose eight neighbours exist in the arrays.
        if (!walk[nb] || closed_[unb] == stamp_) return;
        const int ng = gc + cost;
        // The seen_ test must come first: without the current stamp, g_ holds a value from an
        // earlier query.
        if (seen_[unb] != stamp_ || ng < g_[unb]) {
          seen_[unb] = stamp_;
          g_[unb] = ng;
          parent_[unb] = cur;
          const int h = heuristic(cx + kDx[k], cz + kDz[k]);
          push(ng + h, h, nb);
        }
      };
      const bool east = walk[cur + 1], west = walk[cur - 1], north = walk[cur + stride], south = walk[cur - stride];
      step(0, kStraight);
      step(1, kStraight);
      step(2, kStraight);
      step(3, kStraight);
      if (east && north) step(4, kDiagonal);
      if (east && south) step(5, kDiagonal);
      if (west && north) step(6, kDiagonal);
      if (west && south) step(7, kDiagonal);
    }
  };
  // g is at most the length of a path through every cell once.
  const auto bits = [](std::uint64_t v) { return static_cast<unsigned>(std::bit_width(v)); };
  // The heuristic is 10 times the longer side plus 4 times the shorter, so 14 times the longer
  // side bounds it.
  const std::uint64_t hMax = static_cast<std::uint64_t>(kDiagonal) * static_cast<std::uint64_t>(std::max(stride, depth_ + 2));
  // A 100 x 100 grid has 102 * 102 = 10404 bordered cells, which takes 14 bits; h up to 1428 takes
  // 11 and f up to 147084 takes 18. That is 43 bits, so it fits one word.
  const unsigned cellBits = bits(n), hBits = bits(hMax), fBits = bits(static_cast<std::uint64_t>(kDiagonal) * n + hMax);
  if (cellBits + hBits + fBits <= 64) {
    // f, h and the cell in one word, in buckets of two values of f. An entry's f is
    // never less than that of the entry whose cell it was reached from (the
    // heuristic never falls by more than a step costs), so after the start's f the
    // buckets are taken in turn, each a heap of its own.
    const int base = heuristic(sx, sz);
    // A search that stopped at its target leaves entries behind. Clearing empties the used buckets
    // but keeps their storage for this query.
    for (std::size_t i = 0; i < std::min(bucketsUsed_, buckets_.size()); ++i) buckets_[i].clear();
    bucketsUsed_ = 0;
    // current only moves forward. pop is called only while count is above 0, so its walk over
    // empty buckets ends at a filled one.
    std::size_t current = 0, count = 0;
    const std::uint64_t cellMask = (std::uint64_t{1} << cellBits) - 1;
    search(
        [&](int f, int h, int cell) __attribute__((always_inline)) {
          // With the target five cells straight ahead, base is 50. A diagonal first step costs 14
          // and leaves h at 44, so f is 58 and the entry goes to bucket 4.
          const auto k = static_cast<std::size_t>(f - base) >> 1;
          if (k >= buckets_.size()) buckets_.resize(k + 1);
          bucketsUsed_ = std::max(bucketsUsed_, k + 1);
          // Taken after the resize, which may move the buckets.
          std::vector<std::uint64_t>& bucket = buckets_[k];
          // With f in the highest bits, then h, then the cell, comparing two words compares the
          // three in that order. std::greater turns the standard heap round so that the smallest
          // is on top.
          bucket.push_back((static_cast<std::uint64_t>(f) << (hBits + cellBits)) |
                           (static_cast<std::uint64_t>(h) << cellBits) | static_cast<std::uint64_t>(cell));
          std::push_heap(bucket.begin(), bucket.end(), std::greater<>());
          ++count;
        },
        [&]() __attribute__((always_inline)) {
          while (buckets_[current].empty()) ++current;
          std::vector<std::uint64_t>& bucket = buckets_[current];
          std::pop_heap(bucket.begin(), bucket.end(), std::greater<>());
          const int cell = static_cast<int>(bucket.back() & cellMask);
          bucket.pop_back();
          --count;
          return cell;
        },
        [&]() __attribute__((always_inline)) { return count == 0; });
  } else {
    // The same order as in the packed words, so both lists lead to the same path; the comparison
    // is reversed because the standard heap keeps its largest element on top.
    auto later = [](const Open& a, const Open& b) { return a.fh != b.fh ? a.fh > b.fh : a.cell > b.cell; };
    open_.clear();
    search(
        [&](int f, int h, int cell) {
          open_.push_back({(static_cast<std::uint64_t>(f) << 32) | static_cast<std::uint32_t>(h), cell});
          std::push_heap(open_.begin(), open_.end(), later);
        },
        [&] {
          std::pop_heap(open_.begin(), open_.end(), later);
          const int cell = open_.back().cell;
          open_.pop_back();
          return cell;
        },
        [&] { return open_.empty(); });
  }

  const int end = found ? target : best;
  cells_.clear();
  // Parents lead from the end back to the start, whose parent of -1 stops the walk; the list is
  // then reversed.
  for (int c = end; c != -1; c = parent_[static_cast<std::size_t>(c)]) cells_.push_back(c);
  std::reverse(cells_.begin(), cells_.end());

  // Equal differences between cell numbers mean the same direction. With a stride of 5 the cells
  // 6, 12, 18, 19 differ by 6, 6 and 1, so the one turn is at 18.
  auto turnsAt = [this](std::size_t i) {
    const int a = cells_[i - 1], b = cells_[i], c = cells_[i + 1];
    return b - a != c - b;
  };
  auto center = [&](int c) { return CellCenter(c % stride - 1, c / stride - 1); };
  // The two end points are counted even when start and target share a cell, so a valid path has at
  // least two corners.
  std::size_t count = 2;
  for (std::size_t i = 1; i + 1 < cells_.size(); ++i) count += turnsAt(i) ? 1 : 0;
  // One allocation for a path without storage; a little room to spare, so that a
  // buffer passed on to the next path of a similar length fits it.
  if (path.corners.capacity() < count) path.corners.reserve(std::max<std::size_t>(8, std::bit_ceil(count)));

  path.status = found ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  // The exact start point, not its cell's centre, so an agent does not first step back to the
  // centre.
  path.corners.push_back({from.x, origin_.y, from.z});
  for (std::size_t i = 1; i + 1 < cells_.size(); ++i)
    if (turnsAt(i)) path.corners.push_back(center(cells_[i]));
  path.corners.push_back(found ? Vector3{to.x, origin_.y, to.z} : center(end));
  return path.status;
}

// --- surface -----------------------------------------------------------------

namespace {
// The enabled surfaces on active objects, in scene order (creation order).
struct NavSurfaces {
  std::vector<NavMeshSurface*> list;
  static NavSurfaces& Of(World& world) {
    return world.services().GetOrAdd<NavSurfaces>([] { return std::make_shared<NavSurfaces>(); });
  }
  static bool Before(const NavMeshSurface* a, const NavMeshSurface* b) {
    // Surfaces on the same object have equal creation order and are told apart by the order they
    // were attached.
    const auto oa = a->gameObject().creationOrder(), ob = b->gameObject().creationOrder();
    return oa != ob ? oa < ob : a->attachOrder() < b->attachOrder();
  }
};
}  // namespace

void NavMeshSurface::OnEnable() {
  auto& list = NavSurfaces::Of(world()).list;
  // The search for this guards against a second entry. Inserting by Before keeps the list sorted,
  // which upper_bound relies on and which makes the front the surface Find returns.
  if (std::find(list.begin(), list.end(), this) == list.end())
    list.insert(std::upper_bound(list.begin(), list.end(), this, NavSurfaces::Before), this);
}

void NavMeshSurface::OnDisable() {
  auto& list = NavSurfaces::Of(world()).list;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

NavMeshPathStatus NavMeshSurface::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
  if (path.corners.capacity() == 0 && !spareCorners_.empty()) {
    // The swap leaves the path's empty vector in the last slot, which is then dropped.
    path.corners.swap(spareCorners_.back());
    spareCorners_.pop_back();
  }
  return grid.CalculatePath(from, to, path);
}

void NavMeshSurface::RecycleCorners(std::vector<Vector3>& corners) const {
  // A vector without storage would be a useless spare, as a path looks for a spare precisely when
  // it has none.
  if (corners.capacity() == 0) return;
  corners.clear();
  spareCorners_.push_back(std::move(corners));
  corners = {};
}

NavMeshSurface* NavMeshSurface::Find(const World& world) {
  if (const NavSurfaces* listed = const_cast<World&>(world).services().Get<NavSurfaces>();
      listed && !listed->list.empty())
    return listed->list.front();
  // Surfaces made in a setup that is still open have not listed themselves yet.
  for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>())
    if (s->enabled()) return s;
  return nullptr;
}

void NavMeshSurface::OnDrawGizmos() {
  const float cs = grid.cellSize();
  const Vector3 o = grid.origin();
  const float w = cs * static_cast<float>(grid.width()), d = cs * static_cast<float>(grid.depth());
  Gizmos::SetColor(Color::grey());
  Gizmos::DrawWireCube({o.x + w * 0.5f, o.y, o.z + d * 0.5f}, {w, 0.0f, d});
  Gizmos::SetColor({0.3f, 0.3f, 0.3f, 1.0f});
  // Blocked cells, merged into runs along x.
  for (int z = 0; z < grid.depth(); ++z) {
    int x = 0;
    while (x < grid.width()) {
      if (grid.IsWalkable(x, z)) {
        ++x;
        continue;
      }
      int runStart = x;
      while (x < grid.width() && !grid.IsWalkable(x, z)) ++x;
      // With cells of size 1, a run over cells 2 to 4 is 3 long and its centre is at 2 + 1.5 = 3.5
      // from the origin.
      const float len = cs * static_cast<float>(x - runStart);
      Gizmos::DrawCube({o.x + cs * static_cast<float>(runStart) + len * 0.5f, o.y,
                        o.z + cs * (static_cast<float>(z) + 0.5f)},
                       {len, 0.0f, cs});
    }
  }
}

// --- agent -------------------------------------------------------------------

NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Behaviour<NavMeshAgent>(o),
      speed(o.speed),
      stoppingDistance(o.stoppingDistance),
      updateRotation(o.updateRotation),
      isStopped(o.isStopped) {}

// The surface found last is kept until it is gone, disabled or inactive, so one enabled later does
// not take over an agent whose surface still serves. A null result is looked up again on the next
// call.
NavMeshSurface* NavMeshAgent::Surface() const {
  NavMeshSurface* s = surface_.get();
  if (!s || !s->enabled() || !s->gameObject().activeInHierarchy()) {
    s = NavMeshSurface::Find(world());
    surface_ = s;
  }
  return s;
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
  NavMeshSurface* s = Surface();
  if (!s) {
    path.Clear();
    return false;
  }
  return s->CalculatePath(transform().position(), target, path) != NavMeshPathStatus::PathInvalid;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  // Corner 0 is where the agent stands, so walking starts towards corner 1. A failed request still
  // replaces the destination and ends the old path.
  nextCorner_ = 1;
  bool ok = CalculatePath(target, path_);
  hasPath_ = ok && path_.corners.size() > 1;
  // The new path starts at corner 1 too, so without this reset a rest_ measured on the old path
  // could pass for the new one.
  restCorner_ = static_cast<std::size_t>(-1);
  // Update pauses itself while there is no path, so it has to be woken here.
  if (hasPath_) PauseUpdates(false);
  return ok;
}


bool NavMeshAgent::SetPath(NavMeshPath&& path, Vector3 target) {
  destination_ = target;
  nextCorner_ = 1;
  path_.status = path.status;
  // The caller's path receives the old corners, and its Clear empties them but keeps their
  // storage. Corner 0 of the new path is skipped, so the agent heads straight for corner 1 from
  // wherever it stands.
  path_.corners.swap(path.corners);
  path.Clear();
  bool ok = path_.status != NavMeshPathStatus::PathInvalid;
  if (!ok) path_.corners.clear();
  hasPath_ = ok && path_.corners.size() > 1;
  restCorner_ = static_cast<std::size_t>(-1);
  if (hasPath_) PauseUpdates(false);
  return ok;
}

void NavMeshAgent::OnDestroy() {
  if (const NavMeshSurface* s = surface_.get()) s->RecycleCorners(path_.corners);
  hasPath_ = false;
  nextCorner_ = 0;
  restCorner_ = static_cast<std::size_t>(-1);
}

void NavMeshAgent::ResetPath() {
  path_.Clear();
  hasPath_ = false;
  nextCorner_ = 0;
  restCorner_ = static_cast<std::size_t>(-1);
}

float NavMeshAgent::remainingDistance() const {
  // RemainingFrom reads the next corner without a test of its own, so the range is checked here.
  if (!hasPath_ || nextCorner_ >= path_.corners.size()) return 0.0f;
  return RemainingFrom(transform().position());
}

// Needs nextCorner_ to be a valid corner. From 2 units before it, with legs of 3 and 4 after it,
// the result is 9.
float NavMeshAgent::RemainingFrom(Vector3 at) const {
  float total = HorizontalDistance(at, path_.corners[nextCorner_]);
  for (std::size_t i = nextCorner_ + 1; i < path_.corners.size(); ++i)
    total += HorizontalDistance(path_.corners[i - 1], path_.corners[i]);
  return total;
}

// remainingDistance() adds distances of one sign from the point on, rest_ from the
// end; either sum of k terms is within k * 2^-24 (to first order) of the exact
// total, so the two are within twice that of each other.
[[gnu::always_inline]] inline bool NavMeshAgent::SurelyMoreLeftThan(float first, double bound) {
  const std::size_t next = nextCorner_, corners = path_.corners.size(), terms = corners - next;
  // False means not certain, and callers then add up the path exactly. When next is past the end,
  // terms has wrapped round, but the first test already returns.
  if (next >= corners || terms > (1u << 20)) return false;
  if (restCorner_ != next) [[unlikely]] {
    float sum = 0.0f;
    for (std::size_t i = corners - 1; i > next; --i) sum += HorizontalDistance(path_.corners[i - 1], path_.corners[i]);
    rest_ = sum;
    restCorner_ = next;
  }
  const double estimate = static_cast<double>(first) + static_cast<double>(rest_);
  if (!(estimate <= std::numeric_limits<float>::max())) return false;  // also not a number
  // An estimate of 100 over 8 terms gives a margin of 100 * 10 * 3e-7 = 0.0003, so a bound of 99.9
  // is surely exceeded and one of 99.9999 is not. The factor is more than twice the rounding
  // described above.
  const double margin = estimate * static_cast<double>(terms + 2) * 3e-7;
  return estimate - margin > bound;
}

bool NavMeshAgent::isOnNavMesh() const {
  NavMeshSurface* s = Surface();
  return s && s->grid.IsOnMesh(transform().position());
}

void NavMeshAgent::Update() {
  if (!hasPath_) {
    PauseUpdates(true);  // until the next destination
    return;
  }
  // The path is kept and updates go on, so clearing the flag resumes the walk.
  if (isStopped) return;
  Transform& t = transform();
  const Vector3 start = t.position();
  const std::size_t corners = path_.corners.size();
  const float full = speed * world().time().deltaTime();
  // The step is `full` unless the end is near: far from it the distance left
  // needs no adding up.
  float step = full;
  if (!(nextCorner_ < corners && std::isfinite(full) &&
        SurelyMoreLeftThan(HorizontalDistance(start, path_.corners[nextCorner_]),
                           static_cast<double>(stoppingDistance) + static_cast<double>(std::max(full, 0.0f))))) {
    float remaining = nextCorner_ < corners ? RemainingFrom(start) : 0.0f;
    // Shortens the last step so that the agent halts at the stopping distance: with 1.2 left, a
    // distance of 1 and a full step of 0.5, it moves 0.2.
    step = std::min(full, remaining - stoppingDistance);
    if (remaining <= stoppingDistance) {
      hasPath_ = false;
      return;
    }
  }
  Vector3 pos = start;
  // One step can pass several corners: with 0.5 to go and a corner 0.2 away, the remaining 0.3
  // goes into the next leg.
  while (step > 0.0f && nextCorner_ < corners) {
    const Vector3 c = path_.corners[nextCorner_];
    const Vector3 corner{c.x, pos.y, c.z};
    const float d = HorizontalDistance(pos, corner);
    // A corner at zero distance is taken here, so the division below has a d greater than step,
    // which is above zero.
    if (d <= step) {
      pos = corner;
      step -= d;
      ++nextCorner_;
    } else {
      pos = pos + (corner - pos) * (step / d);
      step = 0.0f;
    }
  }
  // The direction covers the whole frame's move, even round a corner. A move of about a millionth
  // of a unit or less gives no usable heading, so the rotation then stays.
  Vector3 dir{pos.x - start.x, 0.0f, pos.z - start.z};
  if (updateRotation && dir.sqrMagnitude() > 1e-12f)
    t.SetPositionAndRotation(pos, Quaternion::LookRotation(dir));
  else
    t.SetPosition(pos);
  if (nextCorner_ >= corners) {
    hasPath_ = false;
    return;
  }
  const Vector3 at = t.position();
  // The exact sum is made only when the quick test cannot rule out arrival, and the path then ends
  // in the same frame.
  if (!SurelyMoreLeftThan(HorizontalDistance(at, path_.corners[nextCorner_]), static_cast<double>(stoppingDistance)) &&
      RemainingFrom(at) <= stoppingDistance)
    hasPath_ = false;
}

}  // namespace platform
