// A whole spawn site drawn for a designer: the walkable area, a box and a sphere
// start area, end points (one of them fenced off), and units placed in square
// formations at box start points and sent to their end points. Writes
// spawn_site.svg into the test temporary folder.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/debug/DebugDraw.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "support/WorldFixture.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/Formations/SquareGroupFormation.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPoints/ListOfBoxes.h"
#include "waves/StartPoints/ListOfSpheres.h"

using namespace platform;
using namespace Skirmora;

namespace {

// Runs a site from start areas to end points and draws it twice, before and after the walk. The
// order matters: the navigation grid and the site are set up first, a frame starts them, the end
// points are filtered for the enemy template, and only then are units placed and sent off.
class SitePictureTest : public robo::test::WorldFixture {};

TEST_F(SitePictureTest, UnitsFromBoxAreasWalkToTheirReachableEndPoints) {
  // The grid covers -15 to 15 on x and z in cells of 1. Cells 20 to 26 therefore span 5 to 12, and
  // the middle cell 23 runs from 8 to 9, with its centre at 8.5.
  NavGrid grid({-15, 0, -15}, 1.0f, 30, 30);
  for (int x = 20; x <= 26; ++x)
    for (int z = 20; z <= 26; ++z)
      if (x == 20 || x == 26 || z == 20 || z == 26) grid.SetBlocked(x, z);  // a pen around (8.5, 8.5)
  // Open ground remains on both sides of the wall, so the gate behind it can be reached by a
  // detour.
  grid.SetBlockedArea({-6, 0, 0}, {6, 0, 1});                               // a wall across the middle
  world().CreateGameObject("NavMesh").AddComponent<NavMeshSurface>([&](NavMeshSurface& s) { s.grid = grid; });

  auto marker = [&](const char* name, Vector3 at) -> Transform& {
    auto& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.transform();
  };
  Transform& west = marker("west box", {-8, 0, -9});
  Transform& east = marker("east box", {7, 0, -9});
  Transform& ring = marker("ring", {-9, 0, 9});
  Transform& gate = marker("gate", {0, 0, 12});
  Transform& pen = marker("pen", {8.5f, 0, 8.5f});
  Transform& corner = marker("corner", {12, 0, 2});

  GameObject& enemy = world().CreateTemplate("Enemy");
  enemy.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  enemy.AddComponent<NavMeshAgent>([](NavMeshAgent& a) { a.speed = 4; });

  GameObject& site = world().CreateGameObject("Spawn site");
  auto& boxes = site.AddComponent<StartPoints::ListOfBoxes>([&](StartPoints::ListOfBoxes& l) {
    // Height 0 keeps the points on the ground. The west box covers -11 to -5 on x and -11 to -7 on
    // z.
    l.startPoints = {{&west, {6, 0, 4}, {2, 0, 2}}, {&east, {5, 0, 3}, {3, 0, 1}}};
  });
  site.AddComponent<StartPoints::StartPointPickers::RandomGuaranteedStartPoint>();
  auto& formation = site.AddComponent<Formations::SquareGroupFormation>();
  auto& endPoints = site.AddComponent<EndPoints::EndPoint>([&](EndPoints::EndPoint& e) {
    e.endPoints = {{"", &gate, {}}, {"", &pen, {}}, {"", &corner, {}}};
    e.addColliders = true;
    e.colliderSize = {2, 2, 2};
  });
  endPoints.OnValidate();
  GameObject& other = world().CreateGameObject("Sphere site");
  other.AddComponent<StartPoints::ListOfSpheres>(
      [&](StartPoints::ListOfSpheres& l) { l.startPoints = {{&ring, 3, 1.5f}}; });
  other.AddComponent<StartPoints::StartPointPickers::InOrderStartPoint>();
  Step();
  // Has to come before the first GetEndPoints call for this template, as the list read there is
  // the one with the unreachable end points taken out.
  endPoints.SetValidEndPointsPerEnemy(&enemy);

  // Three groups of four, the way a spawner places them.
  std::vector<GameObject*> units;
  for (int group = 0; group < 3; ++group) {
    Vector3 at = boxes.GetPoint();
    // The upper limit is exclusive, so the preset is a valid index into the filtered list: 0 or 1
    // here. The four units of a group share it.
    int preset = world().random().Range(0, static_cast<int>(endPoints.GetEndPoints(&enemy)->size()));
    std::vector<Vector3> offsets;
    for (int i = 0; i < 4; ++i) {
      GameObject& unit = world().Instantiate(enemy, at, Quaternion::identity());
      // The offsets are worked out once, from the first unit, and then used for the whole group.
      if (i == 0) offsets = formation.MakeFormation(unit, 4);
      unit.transform().SetPosition(unit.transform().position() + offsets[static_cast<std::size_t>(i)]);
      // Comes after the unit has moved to its place in the formation, so that its path starts from
      // there.
      unit.AddComponent<SetAgentDestination>().CalculateValidPath(endPoints.GetEndPoints(&enemy), preset);
      units.push_back(&unit);
    }
  }
  // Gives the sphere area a last point, so that its marker shows in the picture.
  other.GetComponent<StartPoints::ListOfSpheres>()->GetPoint();
  // The pen cannot be reached, so it has left the list.
  EXPECT_EQ(*endPoints.GetEndPoints(&enemy), (EndPoints::EndPointList{&gate, &corner}));

  DebugDraw draw;
  draw.CaptureScene(world());
  // Shapes drawn by hand need an owner name of their own, since the picture's descriptions begin
  // with it.
  draw.SetOwner("spawned units");
  draw.color = Color::magenta();
  for (std::size_t i = 0; i < units.size(); ++i) {
    draw.DrawSphere(units[i]->transform().position(), 0.35f);
    draw.DrawLabel(units[i]->transform().position(), std::to_string(i + 1));
  }
  // 100 frames make 10 seconds. At speed 4 a unit can cover about 40 units of length, enough for
  // the detour round the wall.
  StepFrames(100);
  draw.SetOwner("units after 10 s");
  draw.color = Color::cyan();
  for (GameObject* u : units) {
    draw.DrawLine(u->transform().position(), u->transform().position() + u->transform().forward() * 0.8f);
    draw.DrawWireSphere(u->transform().position(), 0.35f);
    const float toGate = Vector3::Distance(u->transform().position(), gate.position());
    const float toCorner = Vector3::Distance(u->transform().position(), corner.position());
    // Units may have gone to either end point, so the nearer one counts. A unit still on its way
    // or standing at the pen would fail.
    EXPECT_LT(std::min(toGate, toCorner), 0.01f) << u->name;
  }
  draw.color = Color::white();
  for (Transform* t : {&west, &east, &ring, &gate, &pen, &corner}) draw.DrawLabel(t->position(), t->gameObject().name);

  SvgOptions options;
  options.title = "Spawn site: start areas, end points, units";
  const std::string svg = WriteSvg(draw.shapes(), options);
  // The searched texts join owner, shape and, in some cases, colour, so renaming an object or
  // component here breaks them.
  EXPECT_NE(svg.find("Spawn site/ListOfBoxes: wire cube"), std::string::npos);
  EXPECT_NE(svg.find("Spawn site/EndPoint: wire cube, green"), std::string::npos);
  EXPECT_NE(svg.find("Sphere site/ListOfSpheres: wire sphere"), std::string::npos);
  EXPECT_NE(svg.find("NavMesh/NavMeshSurface: solid cube"), std::string::npos);
  EXPECT_NE(svg.find("spawned units: solid sphere, magenta"), std::string::npos);
  // The checks above are EXPECTs and don't end the test, so the picture is written even when one
  // of them fails.
  std::ofstream(::testing::TempDir() + "spawn_site.svg") << svg;
}

}  // namespace
