// Grid navigation: path status for reachable, partly reachable and unreachable
// targets; paths that avoid blocked cells; agents walking on scaled time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/debug/DebugDraw.h"
#include "platform/physics/Navigation.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using robo::test::ExpectNear;

// 10 x 10 cells of 1 unit from the origin.
NavGrid OpenGrid() { return NavGrid({0, 0, 0}, 1.0f, 10, 10); }

// Every segment of the path stays on walkable cells (sampled finely).
void ExpectPathOnWalkableCells(const NavGrid& grid, const NavMeshPath& path) {
  // Starting at 1 pairs each corner with the one before it, so a path with no corner or one corner
  // passes without a check.
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    Vector3 a = path.corners[i - 1], b = path.corners[i];
    // Both ends are sampled, 101 points in all. On a 10 unit segment that is one point every 0.1
    // unit, a tenth of a cell in these grids.
    for (int k = 0; k <= 100; ++k) {
      Vector3 p = Vector3::Lerp(a, b, static_cast<float>(k) / 100.0f);
      EXPECT_TRUE(grid.IsOnMesh(p)) << "segment " << i << " leaves the walkable area at " << p.x << "," << p.z;
    }
  }
}

// Adds straight distances between neighbouring corners in all three axes; fewer than two corners
// give 0.
float PathLength(const NavMeshPath& path) {
  float total = 0;
  for (std::size_t i = 1; i < path.corners.size(); ++i) total += Vector3::Distance(path.corners[i - 1], path.corners[i]);
  return total;
}

TEST(NavGridTest, StatusForEachKindOfTarget) {
  NavGrid grid = OpenGrid();
  // A closed ring of blocked cells around cell (7, 7), and a blocked cell at (2, 7).
  for (int x = 6; x <= 8; ++x)
    for (int z = 6; z <= 8; ++z)
      if (x != 7 || z != 7) grid.SetBlocked(x, z);
  // This cell serves both as a target, which gives a partial path, and as a start, which gives an
  // invalid one.
  grid.SetBlocked(2, 7);

  struct Case {
    const char* what;
    Vector3 from, to;
    NavMeshPathStatus status;
  };
  const Case cases[] = {
      {"open field", {0.5f, 0, 0.5f}, {4.5f, 0, 2.5f}, NavMeshPathStatus::PathComplete},
      {"same cell", {0.2f, 0, 0.2f}, {0.8f, 0, 0.7f}, NavMeshPathStatus::PathComplete},
      {"inside the ring", {0.5f, 0, 0.5f}, {7.5f, 0, 7.5f}, NavMeshPathStatus::PathPartial},
      {"on a blocked cell", {0.5f, 0, 0.5f}, {2.5f, 0, 7.5f}, NavMeshPathStatus::PathPartial},
      {"target off the grid", {0.5f, 0, 0.5f}, {20, 0, 3}, NavMeshPathStatus::PathInvalid},
      {"start off the grid", {-1, 0, 0.5f}, {3, 0, 3}, NavMeshPathStatus::PathInvalid},
      {"start on a blocked cell", {2.5f, 0, 7.5f}, {3, 0, 3}, NavMeshPathStatus::PathInvalid},
      {"height does not matter", {0.5f, 4, 0.5f}, {4.5f, -3, 2.5f}, NavMeshPathStatus::PathComplete},
  };
  // One path object serves all cases, so leftovers would show: "target off the grid" runs right
  // after a case that filled the corners and must find them empty.
  NavMeshPath path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(grid.CalculatePath(c.from, c.to, path), c.status);
    EXPECT_EQ(path.status, c.status);
    if (c.status == NavMeshPathStatus::PathInvalid) {
      EXPECT_TRUE(path.corners.empty());
      continue;
    }
    // Holds for "same cell" too: start and end are separate corners even when no cell border is
    // crossed.
    ASSERT_GE(path.corners.size(), 2u);
    // The path begins at the start point itself, not at its cell's centre, and takes the grid's
    // height: a start at y = 4 gives a first corner at y = 0.
    ExpectNear(path.corners.front(), {c.from.x, 0, c.from.z});
    // A complete path ends at the exact target point. A partial one ends elsewhere, so its last
    // corner is left to the tests below.
    if (c.status == NavMeshPathStatus::PathComplete) ExpectNear(path.corners.back(), {c.to.x, 0, c.to.z});
    ExpectPathOnWalkableCells(grid, path);
  }
}

TEST(NavGridTest, PartialPathEndsAtTheReachableCellNearestTheTarget) {
  NavGrid grid = OpenGrid();
  // A wall along x = 5 from edge to edge: the right half cannot be reached.
  for (int z = 0; z < 10; ++z) grid.SetBlocked(5, z);
  NavMeshPath path;
  EXPECT_EQ(grid.CalculatePath({0.5f, 0, 0.5f}, {8.5f, 0, 3.5f}, path), NavMeshPathStatus::PathPartial);
  // The target lies in cell (8, 3) and column 4 is the last reachable one. Cell (4, 3) is 4 cells
  // away, squared distance 16, while (4, 2) and (4, 4) have 17.
  ExpectNear(path.corners.back(), grid.CellCenter(4, 3));
  ExpectPathOnWalkableCells(grid, path);
}

TEST(NavGridTest, PathGoesAroundAWallThroughItsGap) {
  NavGrid grid = OpenGrid();
  for (int z = 0; z < 9; ++z) grid.SetBlocked(5, z);  // gap at z = 9
  NavMeshPath path;
  ASSERT_EQ(grid.CalculatePath({1.5f, 0, 0.5f}, {8.5f, 0, 0.5f}, path), NavMeshPathStatus::PathComplete);
  ExpectPathOnWalkableCells(grid, path);
  bool throughGap = false;
  // The gap cell (5, 9) covers z from 9 to 10, so a path through it turns at a cell centre with z
  // = 9.5.
  for (Vector3 c : path.corners) throughGap = throughGap || c.z > 9.0f;
  EXPECT_TRUE(throughGap);
  // The straight distance is 7, but z has to rise from 0.5 past 9 and come back, which is at least
  // 17 units.
  EXPECT_GT(PathLength(path), 16.0f);
  // Same grid, same points: the same path.
  NavMeshPath again;
  grid.CalculatePath({1.5f, 0, 0.5f}, {8.5f, 0, 0.5f}, again);
  ASSERT_EQ(again.corners.size(), path.corners.size());
  // Compared exactly, not within a tolerance: ties between equally cheap routes must be settled
  // the same way on each search.
  for (std::size_t i = 0; i < path.corners.size(); ++i) EXPECT_EQ(again.corners[i], path.corners[i]);
}

TEST(NavGridTest, DiagonalStepsDoNotSqueezeBetweenBlockedCorners) {
  NavGrid grid = OpenGrid();
  grid.SetBlocked(1, 0);
  grid.SetBlocked(0, 1);
  NavMeshPath path;
  // The diagonal from (0, 0) to (1, 1) would pass the point where the two blocked cells touch.
  // With it refused, the start cell has no way out although the target cell is free.
  EXPECT_EQ(grid.CalculatePath({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, path), NavMeshPathStatus::PathPartial);
  // The start cell is all that can be reached, so the partial path ends at its own centre.
  ExpectNear(path.corners.back(), grid.CellCenter(0, 0));
}

TEST(NavGridTest, StraightRunsHaveNoInnerCorners) {
  NavGrid grid = OpenGrid();
  NavMeshPath path;
  grid.CalculatePath({0.5f, 0, 0.5f}, {9.5f, 0, 0.5f}, path);
  // Nine steps along x keep one direction, so just the two end points remain. The diagonal run
  // below does the same with six steps.
  EXPECT_EQ(path.corners.size(), 2u);
  grid.CalculatePath({0.5f, 0, 0.5f}, {6.5f, 0, 6.5f}, path);
  EXPECT_EQ(path.corners.size(), 2u);
}

// The search keeps its own copy of the walkable cells; blocking or clearing a cell
// after a search is seen by the next one, also in a copy of the grid.
TEST(NavGridTest, ASearchSeesCellsBlockedAndClearedAfterTheLastOne) {
  NavGrid grid = OpenGrid();
  NavMeshPath path;
  ASSERT_EQ(grid.CalculatePath({0.5f, 0, 4.5f}, {9.5f, 0, 4.5f}, path), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(path.corners.size(), 2u);
  // The third argument says whether to block: z = 0 to 8 become blocked and (5, 9) is left clear
  // as the gap.
  for (int z = 0; z < 10; ++z) grid.SetBlocked(5, z, z != 9);
  ASSERT_EQ(grid.CalculatePath({0.5f, 0, 4.5f}, {9.5f, 0, 4.5f}, path), NavMeshPathStatus::PathComplete);
  ExpectPathOnWalkableCells(grid, path);
  EXPECT_GT(path.corners.size(), 2u);
  // Copied after a search, so whatever the grid keeps from searching is copied along and must not
  // hide the change made next.
  NavGrid copy = grid;
  copy.SetBlocked(5, 9);
  EXPECT_EQ(copy.CalculatePath({0.5f, 0, 4.5f}, {9.5f, 0, 4.5f}, path), NavMeshPathStatus::PathPartial);
  // The gap was closed in the copy alone; the original must still find its way through, which
  // shows the two share no state.
  EXPECT_EQ(grid.CalculatePath({0.5f, 0, 4.5f}, {9.5f, 0, 4.5f}, path), NavMeshPathStatus::PathComplete);
  for (int z = 0; z < 10; ++z) grid.SetBlocked(5, z, false);
  ASSERT_EQ(grid.CalculatePath({0.5f, 0, 4.5f}, {9.5f, 0, 4.5f}, path), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(path.corners.size(), 2u);
}

// A plain search by the rules Navigation.h states (neighbour order, costs, ties
// by f, then h, then cell index; the partial end is the settled cell nearest the
// target, then the one reached more cheaply, then the lower index), to compare
// the grid's own search with.
NavMeshPathStatus PlainSearch(const NavGrid& grid, Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
  // Cleared before the early return, so an invalid search leaves no corners, as the comparison
  // with the grid's path expects.
  corners.clear();
  int sx, sz, tx, tz;
  // The start must be walkable, but the target need only lie on the grid. A blocked target is
  // never entered, so the search runs dry and reports a partial path.
  if (!grid.CellOf(from, sx, sz) || !grid.IsWalkable(sx, sz) || !grid.CellOf(to, tx, tz))
    return NavMeshPathStatus::PathInvalid;
  const int w = grid.width(), n = grid.width() * grid.depth();
  // The four straight neighbours come first and the diagonals after them; the test k >= 4 below
  // depends on this order.
  const int dxs[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dzs[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  auto h = [&](int x, int z) {
    const int dx = std::abs(x - tx), dz = std::abs(z - tz);
    // Cost on an open grid with 10 for a straight step and 14 for a diagonal: dx = 3, dz = 1 gives
    // 30 + 4 = 34, one diagonal and two straight steps. It never exceeds the real cost, so a
    // closed cell's g is final.
    return 10 * std::max(dx, dz) + 4 * std::min(dx, dz);
  };
  // In g, -1 marks a cell not reached yet; in parent, it marks the start, where the walk back
  // ends.
  std::vector<int> g(n, -1), parent(n, -1);
  std::vector<bool> closed(n, false);
  // Entries are (f, h, cell index). The set sorts tuples by their parts in that order, so its
  // first element already obeys the tie rules.
  std::set<std::tuple<int, int, int>> open;
  const int start = sz * w + sx, target = tz * w + tx;
  g[start] = 0;
  open.insert({h(sx, sz), h(sx, sz), start});
  int best = start, bestG = 0;
  long bestD2 = -1;
  bool found = false;
  while (!open.empty()) {
    const int cur = std::get<2>(*open.begin());
    open.erase(open.begin());
    // A cell whose cost improves is inserted again and its old entry stays. The cheaper entry has
    // the smaller f and comes out first, so the later one is skipped here.
    if (closed[cur]) continue;
    closed[cur] = true;
    if (cur == target) {
      found = true;
      break;
    }
    const int cx = cur % w, cz = cur / w;
    const long d2 = long(cx - tx) * (cx - tx) + long(cz - tz) * (cz - tz);
    // Nearness is the squared distance in cells, not h. The start is the first cell closed, and
    // bestD2 = -1 makes it the first best, so a walled-in start still has an end.
    if (bestD2 < 0 || d2 < bestD2 || (d2 == bestD2 && (g[cur] < bestG || (g[cur] == bestG && cur < best)))) {
      best = cur;
      bestD2 = d2;
      bestG = g[cur];
    }
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + dxs[k], nz = cz + dzs[k];
      // nx and nz may lie just outside the grid. IsWalkable has to refuse them here, before they
      // are turned into an index.
      if (!grid.IsWalkable(nx, nz)) continue;
      const bool diagonal = k >= 4;
      // Both cells beside a diagonal step must be free; one blocked side is enough to forbid it.
      if (diagonal && (!grid.IsWalkable(cx + dxs[k], cz) || !grid.IsWalkable(cx, cz + dzs[k]))) continue;
      const int nb = nz * w + nx;
      if (closed[nb]) continue;
      const int ng = g[cur] + (diagonal ? 14 : 10);
      if (g[nb] < 0 || ng < g[nb]) {
        g[nb] = ng;
        parent[nb] = cur;
        open.insert({ng + h(nx, nz), h(nx, nz), nb});
      }
    }
  }
  const int end = found ? target : best;
  std::vector<int> cells;
  // Parents lead from the end back to the start, hence the reversal that follows.
  for (int c = end; c != -1; c = parent[c]) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  corners.push_back({from.x, grid.origin().y, from.z});
  // Along a straight run the index grows by a constant, for example 1 to the right or w + 1
  // diagonally, so a changed difference marks a turn. This needs a width of at least 3: at width
  // 2, a step of w - 1 would look like a step of 1. The first and last cells are left out because
  // the exact end points stand for them.
  for (std::size_t i = 1; i + 1 < cells.size(); ++i)
    if (cells[i] - cells[i - 1] != cells[i + 1] - cells[i]) corners.push_back(grid.CellCenter(cells[i] % w, cells[i] / w));
  corners.push_back(found ? Vector3{to.x, grid.origin().y, to.z} : grid.CellCenter(end % w, end / w));
  return found ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

TEST(NavGridTest, PathsAreThoseOfAPlainSearchByTheStatedRules) {
  std::mt19937 rng(11);
  NavMeshPath path;
  std::vector<Vector3> expected;
  for (int round = 0; round < 60; ++round) {
    // Sizes run from 3 to 32 in each direction.
    const int width = 3 + static_cast<int>(rng() % 30), depth = 3 + static_cast<int>(rng() % 30);
    // The origin is off zero in all axes and the cell size alternates between 0.75 and 1, so an
    // error in mapping points to cells or in the path's height would show.
    NavGrid grid({-3.0f, 0.5f, 2.0f}, round % 2 ? 1.0f : 0.75f, width, depth);
    // From 2 to 6, so between half and a sixth of the cells are blocked on average, which mixes
    // complete, partial and invalid searches.
    const unsigned density = 2 + rng() % 5;  // one cell in `density` blocked
    for (int z = 0; z < depth; ++z)
      for (int x = 0; x < width; ++x)
        if (rng() % density == 0) grid.SetBlocked(x, z);
    // The offset stays inside the cell, whose half width is at least 0.375, but moves the point
    // off the centre. A path that wrongly began or ended at a centre would then differ.
    auto anyPoint = [&] {
      return grid.CellCenter(static_cast<int>(rng() % static_cast<unsigned>(width)),
                             static_cast<int>(rng() % static_cast<unsigned>(depth))) +
             Vector3{0.1f, 0.0f, -0.2f};
    };
    for (int q = 0; q < 20; ++q) {
      const Vector3 from = anyPoint(), to = anyPoint();
      const NavMeshPathStatus want = PlainSearch(grid, from, to, expected);
      ASSERT_EQ(grid.CalculatePath(from, to, path), want) << round << " " << q;
      // Exact float comparison: the grid must build its corners with the same values as
      // PlainSearch. Invalid paths compare as two empty lists.
      ASSERT_EQ(path.corners, expected) << round << " " << q;
    }
  }
}

TEST(NavGridTest, BlockedAreaCoversTheCellsWhoseCentresItHolds) {
  NavGrid grid = OpenGrid();
  // The z bounds are given in descending order on purpose of the check: 3.6 then 3.4 still
  // encloses the centre 3.5. In x, the centres 2.5 and 3.5 lie between 2.2 and 4.0, while 1.5 and
  // 4.5 do not.
  grid.SetBlockedArea({2.2f, 0, 3.6f}, {4.0f, 0, 3.4f});
  for (int x = 0; x < 10; ++x)
    for (int z = 0; z < 10; ++z) EXPECT_EQ(grid.IsWalkable(x, z), !(z == 3 && (x == 2 || x == 3))) << x << "," << z;
}

class NavAgentTest : public robo::test::WorldFixture {
 protected:
  NavMeshSurface& MakeSurface(NavGrid grid) {
    return world().CreateGameObject("NavMesh").AddComponent<NavMeshSurface>(
        [&](NavMeshSurface& s) { s.grid = std::move(grid); });
  }
  NavMeshAgent& MakeAgent(Vector3 at, float speed) {
    auto& o = world().CreateGameObject("walker");
    o.transform().SetPosition(at);
    return o.AddComponent<NavMeshAgent>([&](NavMeshAgent& a) { a.speed = speed; });
  }
};

TEST_F(NavAgentTest, WalksAtItsSpeedOnScaledTimeAndKeepsItsHeight) {
  MakeSurface(OpenGrid());
  NavMeshAgent& agent = MakeAgent({0.5f, 1, 0.5f}, 2.0f);
  ASSERT_TRUE(agent.SetDestination({6.5f, 0, 0.5f}));
  EXPECT_TRUE(agent.hasPath());
  // The agent stands at y = 1 and the target at y = 0, yet the distance is 6: height is not
  // counted.
  EXPECT_NEAR(agent.remainingDistance(), 6.0f, 1e-4f);
  StepFrames(10);  // 1 s
  // 2 units per second for 1 second moves x from 0.5 to 2.5, and y stays at 1 although the path
  // lies at 0.
  ExpectNear(agent.transform().position(), {2.5f, 1, 0.5f});
  ExpectNear(agent.transform().forward(), Vector3::right());
  // Frames still run at scale 0, but no scaled time passes, so the agent must stand still and keep
  // its path.
  world().time().timeScale = 0;
  StepFrames(10);
  ExpectNear(agent.transform().position(), {2.5f, 1, 0.5f});
  world().time().timeScale = 1;
  // The 4 units left take 20 frames at 0.2 a frame; the 5 extra frames show that it does not
  // overshoot.
  StepFrames(25);
  ExpectNear(agent.transform().position(), {6.5f, 1, 0.5f});
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavAgentTest, FollowsCornersAroundAWallAndArrives) {
  NavGrid grid = OpenGrid();
  for (int z = 0; z < 9; ++z) grid.SetBlocked(5, z);
  NavMeshSurface& surface = MakeSurface(grid);
  NavMeshAgent& agent = MakeAgent({1.5f, 0, 0.5f}, 3.0f);
  ASSERT_TRUE(agent.SetDestination({8.5f, 0, 0.5f}));
  // The limit ends the loop if the agent never arrives; 200 frames at 0.3 units allow 60 units of
  // walking.
  for (int i = 0; i < 200 && agent.hasPath(); ++i) {
    Step();
    // Checked after each frame, since a step that passes a corner must not cut across the wall.
    EXPECT_TRUE(surface.grid.IsOnMesh(agent.transform().position()));
  }
  ExpectNear(agent.transform().position(), {8.5f, 0, 0.5f});
}

TEST_F(NavAgentTest, StopsShortByTheStoppingDistance) {
  MakeSurface(OpenGrid());
  NavMeshAgent& agent = MakeAgent({0.5f, 0, 0.5f}, 5.0f);
  agent.stoppingDistance = 1.5f;
  agent.SetDestination({6.5f, 0, 0.5f});
  StepFrames(30);
  // 6 units to go minus 1.5 is 4.5 units of walking, so x ends at 5.0. That takes 9 frames at 0.5
  // units, and the path is then dropped short of its end.
  ExpectNear(agent.transform().position(), {5.0f, 0, 0.5f});
  EXPECT_FALSE(agent.hasPath());
}

// Far from the end an agent takes its full step without adding up the path
// left; every frame it stands where adding up the path every frame puts it, bit
// for bit, and stops on the same frame, also when the stopping distance falls on
// a step or sits right at the path's length.
TEST_F(NavAgentTest, StepsAndStopsAsAddingUpThePathEveryFrameWould) {
  NavGrid grid = OpenGrid();
  // The first wall is open at z = 8 and 9, the second at z = 0 and 1, so the path climbs, descends
  // and climbs again, giving several corners to pass.
  for (int z = 0; z < 8; ++z) grid.SetBlocked(4, z);
  for (int z = 2; z < 10; ++z) grid.SetBlocked(7, z);
  const Vector3 from{1.5f, 0.25f, 0.5f}, to{8.5f, 0.0f, 8.5f};
  auto flat = [](Vector3 a, Vector3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
  };
  NavMeshPath probe;
  ASSERT_EQ(grid.CalculatePath(from, to, probe), NavMeshPathStatus::PathComplete);
  ASSERT_GT(probe.corners.size(), 3u);
  // Summed from the first segment on, the same order as in left() below. Float sums depend on
  // order, and the case that stops at exactly this length needs the same bits.
  float length = 0.0f;
  for (std::size_t i = 1; i < probe.corners.size(); ++i) length += flat(probe.corners[i - 1], probe.corners[i]);
  struct Case {
    float speed, stoppingDistance;
  };
  // The third case puts the stop at the end of the ninth step of 0.4 units. A stopping distance
  // equal to the length ends the walk on the first frame without a move, a negative one lets the
  // agent run to the last corner, and speed 0 keeps the path without moving.
  const Case cases[] = {{3.0f, 0.0f},   {2.5f, 1.5f},          {4.0f, length - 4.0f * 0.1f * 9.0f},
                        {1.7f, length}, {3.0f, length - 1e-6f}, {2.0f, -1.0f},
                        {0.0f, 0.0f},   {5.0f, length * 0.5f}};
  MakeSurface(grid);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.stoppingDistance);
    NavMeshAgent& agent = MakeAgent(from, c.speed);
    agent.stoppingDistance = c.stoppingDistance;
    ASSERT_TRUE(agent.SetDestination(to));
    // A copy, so the expected walk does not depend on what the agent does with its own path on the
    // way.
    const std::vector<Vector3> corners = agent.path().corners;
    Vector3 pos = from;
    std::size_t next = 1;
    bool walking = true;
    // Reads corners[next], so it may be called only while next is in range.
    auto left = [&] {
      float total = flat(pos, corners[next]);
      for (std::size_t i = next + 1; i < corners.size(); ++i) total += flat(corners[i - 1], corners[i]);
      return total;
    };
    for (int frame = 0; frame < 80; ++frame) {
      Step();
      if (walking) {
        const float remaining = left();
        // Capped so that the agent halts right at the stopping distance: with 1.7 left, a stop at
        // 1.5 and 0.25 a frame, it moves 0.2.
        float step = std::min(c.speed * 0.1f, remaining - c.stoppingDistance);
        if (remaining <= c.stoppingDistance) {
          walking = false;
        } else {
          while (step > 0.0f && next < corners.size()) {
            // Takes the walker's height, so y stays at 0.25 while x and z follow the path.
            const Vector3 corner{corners[next].x, pos.y, corners[next].z};
            const float d = flat(pos, corner);
            // What is left of the step after reaching a corner is spent on the next segment, so
            // one frame can pass several corners.
            if (d <= step) {
              pos = corner;
              step -= d;
              ++next;
            } else {
              pos = pos + (corner - pos) * (step / d);
              step = 0.0f;
            }
          }
          // The range test comes first because left() cannot be called past the last corner.
          // Checking again after the move ends the walk on the frame of arrival, not one later.
          if (next >= corners.size() || left() <= c.stoppingDistance) walking = false;
        }
      }
      ASSERT_EQ(agent.transform().position(), pos) << "frame " << frame;
      ASSERT_EQ(agent.hasPath(), walking) << "frame " << frame;
    }
    world().Destroy(agent.gameObject());
  }
}

TEST_F(NavAgentTest, WalksAPartialPathButNotAnInvalidOne) {
  NavGrid grid = OpenGrid();
  for (int z = 0; z < 10; ++z) grid.SetBlocked(5, z);
  MakeSurface(grid);
  NavMeshAgent& agent = MakeAgent({0.5f, 0, 3.5f}, 10.0f);
  // A partial path counts as success; an invalid one, further down, returns false.
  EXPECT_TRUE(agent.SetDestination({8.5f, 0, 3.5f}));
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
  StepFrames(10);
  // 10 frames at 1 unit each exceed the 4 units to cell (4, 3), so the agent stands at the end of
  // the partial path.
  ExpectNear(agent.transform().position(), {4.5f, 0, 3.5f});

  EXPECT_FALSE(agent.SetDestination({50, 0, 50}));
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathInvalid);
  StepFrames(10);
  ExpectNear(agent.transform().position(), {4.5f, 0, 3.5f});
}

TEST_F(NavAgentTest, WithoutAnActiveSurfaceEveryPathIsInvalid) {
  NavMeshAgent& agent = MakeAgent({0.5f, 0, 0.5f}, 1.0f);
  NavMeshPath path;
  EXPECT_FALSE(agent.CalculatePath({1, 0, 1}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_FALSE(agent.isOnNavMesh());
  // Added after the agent, which must find it all the same; switching the surface's object off
  // further down must make paths invalid again.
  NavMeshSurface& surface = MakeSurface(OpenGrid());
  EXPECT_TRUE(agent.CalculatePath({1, 0, 1}, path));
  EXPECT_TRUE(agent.isOnNavMesh());
  surface.gameObject().SetActive(false);
  EXPECT_FALSE(agent.CalculatePath({1, 0, 1}, path));
}

TEST_F(NavAgentTest, ADestroyedAgentsCornersServeTheNextNewPathWithTheSameResult) {
  NavGrid grid = OpenGrid();
  for (int z = 0; z < 9; ++z) grid.SetBlocked(5, z);
  NavMeshSurface& surface = MakeSurface(grid);
  NavMeshAgent& first = MakeAgent({1.5f, 0, 0.5f}, 3.0f);
  ASSERT_TRUE(first.SetDestination({8.5f, 0, 0.5f}));
  const std::vector<Vector3> walked = first.path().corners;
  ASSERT_GT(walked.size(), 2u);
  // Kept just to compare addresses later, to tell whether the same storage is handed on.
  const Vector3* storage = first.path().corners.data();
  world().Destroy(first.gameObject());
  EXPECT_EQ(surface.spareCornerBuffers(), 0u) << "given back when destroyed, not before";
  Step();
  EXPECT_EQ(surface.spareCornerBuffers(), 1u);

  // A new path takes the storage; its corners are those of a fresh search.
  NavMeshAgent& second = MakeAgent({0.5f, 0, 9.5f}, 3.0f);
  NavMeshPath path;
  ASSERT_TRUE(second.CalculatePath({8.5f, 0, 0.5f}, path));
  EXPECT_EQ(surface.spareCornerBuffers(), 0u);
  // The path was empty and had no storage, so it took the spare buffer: same address, and the
  // spare count falls to 0.
  EXPECT_EQ(path.corners.data(), storage);
  NavMeshPath fresh;
  // Searched on the local grid, not through the surface, so the spare buffers play no part in the
  // expected result.
  grid.CalculatePath({0.5f, 0, 9.5f}, {8.5f, 0, 0.5f}, fresh);
  EXPECT_EQ(path.corners, fresh.corners);
  EXPECT_EQ(path.status, fresh.status);

  // A path that has storage keeps its own; an empty buffer is not kept.
  std::vector<Vector3> none;
  surface.RecycleCorners(none);
  EXPECT_EQ(surface.spareCornerBuffers(), 0u);
  ASSERT_TRUE(second.SetPath(std::move(path), {8.5f, 0, 0.5f}));
  EXPECT_EQ(second.path().corners, fresh.corners);
  world().Destroy(second.gameObject());
  Step();
  ASSERT_EQ(surface.spareCornerBuffers(), 1u);
  // fresh already has storage from its earlier search, so the spare buffer stays where it is and
  // the old corners are replaced.
  ASSERT_EQ(surface.CalculatePath({0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, fresh), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(surface.spareCornerBuffers(), 1u);
  EXPECT_EQ(fresh.corners, (std::vector<Vector3>{{0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}}));
}

TEST_F(NavAgentTest, SurfaceDrawsItsOutlineAndBlockedRuns) {
  NavGrid grid = OpenGrid();
  for (int x = 2; x <= 5; ++x) grid.SetBlocked(x, 4);
  grid.SetBlocked(8, 4);
  MakeSurface(grid);
  DebugDraw draw;
  draw.CaptureScene(world());
  // One outline and two blocked runs: cells 2 to 5 join into one box, while cell 8 in the same row
  // is separate.
  ASSERT_EQ(draw.shapes().size(), 3u);
  EXPECT_EQ(draw.shapes()[0].kind, ShapeKind::WireCube);
  ExpectNear(draw.shapes()[0].size, {10, 0, 10});
  EXPECT_EQ(draw.shapes()[1].kind, ShapeKind::SolidCube);
  // Cells 2 to 5 span x from 2 to 6, hence centre 4 and size 4; row 4 spans z from 4 to 5, hence
  // centre 4.5.
  ExpectNear(draw.shapes()[1].center, {4, 0, 4.5f});
  ExpectNear(draw.shapes()[1].size, {4, 0, 1});
  ExpectNear(draw.shapes()[2].center, {8.5f, 0, 4.5f});
}

}  // namespace
