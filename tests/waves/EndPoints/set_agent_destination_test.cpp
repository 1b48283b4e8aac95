// Agent destinations: only complete paths are accepted, unreachable end points
// leave the template's shared list, the last one is never removed, and lists
// that earlier units shortened are never read outside their bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/physics/Navigation.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/EndPoints/SetAgentDestination.h"

using namespace platform;
using Skirmora::EndPoints::EndPoint;
using Skirmora::EndPoints::EndPointList;

namespace {

using robo::test::ExpectNear;

// A 20 x 20 ground from (-10, -10) with a closed pen around (-4.5, 5.5).
// Points: P0 and P2 reachable, P1 inside the pen (a partial path), OFF off the
// mesh (an invalid path).
class SetAgentDestinationTest : public robo::test::WorldFixture {
 protected:
  SetAgentDestinationTest() {
    NavGrid grid({-10, 0, -10}, 1.0f, 20, 20);
    for (int x = 3; x <= 7; ++x)
      for (int z = 13; z <= 17; ++z)
        if (x == 3 || x == 7 || z == 13 || z == 17) grid.SetBlocked(x, z);
    world().CreateGameObject("NavMesh").AddComponent<NavMeshSurface>([&](NavMeshSurface& s) { s.grid = grid; });
    enemy.AddComponent<NavMeshAgent>([](NavMeshAgent& a) { a.speed = 5; });
  }

  Transform& Point(const char* name, Vector3 at) {
    auto& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.transform();
  }
  GameObject& Spawn(Vector3 at = {0, 0, 0}) { return world().Instantiate(enemy, at, Quaternion::identity()); }
  SetAgentDestination& Send(GameObject& unit, std::shared_ptr<EndPointList> list, int preset) {
    auto& d = unit.AddComponent<SetAgentDestination>();
    d.CalculateValidPath(std::move(list), preset);
    return d;
  }

  GameObject& enemy = world().CreateTemplate("Enemy");
  Transform& p0 = Point("P0", {5.5f, 0, 5.5f});
  Transform& p1 = Point("P1", {-4.5f, 0, 5.5f});
  Transform& p2 = Point("P2", {5.5f, 0, -4.5f});
  Transform& off = Point("OFF", {40, 0, 0});
};

TEST_F(SetAgentDestinationTest, AReachablePresetIsTakenFacingItFromTheOrigin) {
  auto list = std::make_shared<EndPointList>(EndPointList{&p0, &p1, &p2});
  GameObject& unit = Spawn({1, 0, -2});
  SetAgentDestination& d = Send(unit, list, 2);
  EXPECT_TRUE(d.endPointsCopied);
  EXPECT_EQ(d.localEndPoints, list) << "shared, not copied";
  EXPECT_EQ(list->size(), 3u);
  // The look rotation of the end point's position as a direction from the world
  // origin, not from the unit.
  ExpectNear(unit.transform().forward(), p2.position().normalized());
  NavMeshAgent* agent = unit.GetComponent<NavMeshAgent>();
  EXPECT_EQ(d.agent.get(), agent);
  EXPECT_EQ(agent->destination(), p2.position());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  StepFrames(30);
  ExpectNear(unit.transform().position(), p2.position());
}

TEST_F(SetAgentDestinationTest, AnUnreachablePresetLeavesTheSharedListAndAnotherIsDrawn) {
  EndPoint& endPoints = world().CreateGameObject("spawner").AddComponent<EndPoint>(
      [&](EndPoint& e) { e.endPoints = {{"", &p0, {}}, {"", &p1, {}}, {"", &p2, {}}}; });
  endPoints.SetValidEndPointsPerEnemy(&enemy);
  Random twin(1);

  GameObject& first = Spawn();
  Send(first, endPoints.GetEndPoints(&enemy), 1);  // P1 is in the pen: a partial path
  EXPECT_EQ(*endPoints.GetEndPoints(&enemy), (EndPointList{&p0, &p2}));
  Transform* expected = twin.Range(0, 2) == 0 ? &p0 : &p2;
  EXPECT_EQ(first.GetComponent<NavMeshAgent>()->destination(), expected->position());

  // Later units of the template choose between P0 and P2 only.
  for (int i = 0; i < 20; ++i) {
    GameObject& unit = Spawn();
    Send(unit, endPoints.GetEndPoints(&enemy), -1);
    Transform* want = twin.Range(0, 2) == 0 ? &p0 : &p2;
    EXPECT_EQ(unit.GetComponent<NavMeshAgent>()->destination(), want->position());
  }
  EXPECT_EQ(endPoints.GetEndPoints(&enemy)->size(), 2u);
}

TEST_F(SetAgentDestinationTest, PartialAndInvalidPathsAndMissingEndPointsAllCountAsUnreachable) {
  GameObject& gone = world().CreateGameObject("gone");
  auto list = std::make_shared<EndPointList>(EndPointList{&p1, &off, &gone.transform(), &p0});
  world().DestroyImmediate(gone);
  GameObject& unit = Spawn();
  Send(unit, list, 0);
  // Whatever the order of the draws, only P0 can be accepted, and it is the last
  // left, so every unreachable point went.
  EXPECT_EQ(*list, (EndPointList{&p0}));
  EXPECT_EQ(unit.GetComponent<NavMeshAgent>()->destination(), p0.position());
}

TEST_F(SetAgentDestinationTest, TheLastEndPointIsNeverRemovedTheUnitIsDestroyedInstead) {
  auto list = std::make_shared<EndPointList>(EndPointList{&p1});
  GameObject& unit = Spawn();
  Ref<GameObject> ref(unit);
  Send(unit, list, 0);
  EXPECT_TRUE(ref) << "destroyed at the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(*list, (EndPointList{&p1}));

  // Two unreachable points: one is removed, then the unit goes with the other kept.
  auto two = std::make_shared<EndPointList>(EndPointList{&p1, &off});
  GameObject& second = Spawn();
  Ref<GameObject> ref2(second);
  Send(second, two, -1);
  Step();
  EXPECT_FALSE(ref2);
  EXPECT_EQ(two->size(), 1u);
}

TEST_F(SetAgentDestinationTest, ListsThatCannotServeTheIndexAreNeverReadOutside) {
  // A preset index past the end of a list that earlier units shortened: drawn
  // again among what is left.
  Random twin(1);
  auto list = std::make_shared<EndPointList>(EndPointList{&p0, &p2});
  GameObject& late = Spawn();
  Send(late, list, 2);
  Transform* want = twin.Range(0, 2) == 0 ? &p0 : &p2;
  EXPECT_EQ(late.GetComponent<NavMeshAgent>()->destination(), want->position());

  // Nothing to choose from: no destination, the unit stays, nothing is drawn.
  for (auto empty : {std::make_shared<EndPointList>(), std::shared_ptr<EndPointList>()}) {
    GameObject& unit = Spawn();
    Ref<GameObject> ref(unit);
    SetAgentDestination& d = Send(unit, empty, 0);
    EXPECT_TRUE(d.endPointsCopied);
    ASSERT_NE(d.localEndPoints, nullptr);
    EXPECT_TRUE(d.localEndPoints->empty());
    Step();
    EXPECT_TRUE(ref);
    EXPECT_FALSE(unit.GetComponent<NavMeshAgent>()->hasPath());
  }
  EXPECT_EQ(world().random().Range(0, 1000), twin.Range(0, 1000)) << "no draw was made for the empty lists";
}

TEST_F(SetAgentDestinationTest, OnlyTheFirstListIsTakenOver) {
  auto first = std::make_shared<EndPointList>(EndPointList{&p0});
  auto second = std::make_shared<EndPointList>(EndPointList{&p2});
  GameObject& unit = Spawn();
  SetAgentDestination& d = Send(unit, first, 0);
  d.CalculateValidPath(second, 0);
  EXPECT_EQ(d.localEndPoints, first);
  EXPECT_EQ(unit.GetComponent<NavMeshAgent>()->destination(), p0.position());
}

TEST_F(SetAgentDestinationTest, AUnitWithoutAnAgentKeepsStillAndLeavesTheListAlone) {
  auto list = std::make_shared<EndPointList>(EndPointList{&p1, &p0});
  GameObject& rock = world().CreateGameObject("rock");
  Ref<GameObject> ref(rock);
  Send(rock, list, 0);
  Step();
  EXPECT_TRUE(ref);
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
