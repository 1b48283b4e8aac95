// End points: per-template lists, templates without end points, colliders on
// creation, labels on edit and the editor drawing.

#include <gtest/gtest.h>

#include "platform/debug/DebugDraw.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "support/WorldFixture.h"
#include "waves/EndPoints/EndPoint.h"

using namespace platform;
using Skirmora::EndPoints::EndPoint;
using Skirmora::EndPoints::EndPointList;
using Skirmora::EndPoints::SinglePoint;

namespace {

// End points are turned into one list per enemy template, and the tests check which points each
// list holds, what creation and editing do to the points, and what is drawn in the editor. A test
// makes an EndPoint with Make, registers templates with SetValidEndPointsPerEnemy and reads the
// lists back with GetEndPoints. Registration must come first, as an unregistered template has no
// list at all. The templates and points are fixture members, shared by the helpers and made anew
// for each test.
class EndPointTest : public robo::test::WorldFixture {
 protected:
  // The agent is needed because registering a template without one logs an error, and some tests
  // expect an empty log.
  GameObject& Template(const char* name) {
    GameObject& t = world().CreateTemplate(name);
    t.AddComponent<NavMeshAgent>();
    return t;
  }
  Transform& Point(const char* name, Vector3 at) {
    auto& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.transform();
  }
  // Both lists are filled in the setup callback, so they are in place when the component is
  // created.
  EndPoint& Make(std::vector<SinglePoint> points, std::vector<Ref<GameObject>> none = {}) {
    return world().CreateGameObject("spawner").AddComponent<EndPoint>([&](EndPoint& e) {
      e.endPoints = std::move(points);
      e.noEndPointEnemies = std::move(none);
    });
  }
  // These initializers call world(), which works because the base constructor has already made it.
  // The references belong to that world, so a test that called Reset() could no longer use them.
  GameObject& a = Template("A");
  GameObject& b = Template("B");
  GameObject& c = Template("C");
  Transform& p1 = Point("P1", {1, 0, 0});
  Transform& p2 = Point("P2", {2, 0, 0});
  Transform& p3 = Point("P3", {3, 0, 0});
};

TEST_F(EndPointTest, EachTemplateGetsThePointsThatListItOrListNobody) {
  EndPoint& e = Make({{"", &p1, {&a}}, {"", &p2, {&b}}, {"", &p3, {}}});
  // A is named by P1 and also accepted by P3, which names nobody, giving {P1, P3}. C is named
  // nowhere and gets P3 alone.
  for (GameObject* t : {&a, &b, &c}) e.SetValidEndPointsPerEnemy(t);
  EXPECT_EQ(*e.GetEndPoints(&a), (EndPointList{&p1, &p3}));
  EXPECT_EQ(*e.GetEndPoints(&b), (EndPointList{&p2, &p3}));
  EXPECT_EQ(*e.GetEndPoints(&c), (EndPointList{&p3}));
  // The stored list itself, every time.
  EXPECT_EQ(e.GetEndPoints(&a).get(), e.GetEndPoints(&a).get());
  EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(EndPointTest, TemplatesWithoutEndPoints) {
  GameObject& stranger = Template("stranger");
  // P1 names A, but A is also in the second list, which wins. C is in neither place.
  EndPoint& e = Make({{"", &p1, {&a}}, {"", &p2, {&b}}}, {&a});
  e.SetValidEndPointsPerEnemy(&a);
  e.SetValidEndPointsPerEnemy(&c);
  EXPECT_EQ(e.GetEndPoints(&a), nullptr) << "listed in noEndPointEnemies, though also named by an end point";
  EXPECT_EQ(e.GetEndPoints(&b), nullptr) << "never registered";
  // Null and empty differ: null means excluded or not registered, while an empty list means
  // registered with no point that accepts it.
  ASSERT_NE(e.GetEndPoints(&c), nullptr);
  EXPECT_TRUE(e.GetEndPoints(&c)->empty()) << "registered, accepted by no end point";
  EXPECT_EQ(e.GetEndPoints(&stranger), nullptr);
}

TEST_F(EndPointTest, ASecondRegistrationKeepsTheFirstList) {
  EndPoint& e = Make({{"", &p1, {}}});
  e.SetValidEndPointsPerEnemy(&a);
  auto first = e.GetEndPoints(&a);
  // P2 names nobody, so a list built now would include it. The second registration must still
  // leave the first list, {P1}, as it was.
  e.EndPoints().push_back({"", &p2, {}});
  e.SetValidEndPointsPerEnemy(&a);
  EXPECT_EQ(e.GetEndPoints(&a), first);
  EXPECT_EQ(*first, (EndPointList{&p1}));
}

TEST_F(EndPointTest, ATemplateWithoutANavigationAgentIsReportedWhenRegistered) {
  GameObject& rock = world().CreateTemplate("Rock");
  EndPoint& e = Make({{"", &p1, {}}});
  e.SetValidEndPointsPerEnemy(&rock);
  e.SetValidEndPointsPerEnemy(&rock);
  // Registered twice, reported once.
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains("EndPoint on 'spawner': enemy 'Rock' has no NavMeshAgent; its units get no destination"));
}

TEST_F(EndPointTest, CollidersAreAddedWhenTheComponentIsCreated) {
  world().CreateGameObject("spawner").AddComponent<EndPoint>([&](EndPoint& e) {
    // The null entry in the middle must be skipped without stopping the work on P2 after it.
    e.endPoints = {{"", &p1, {}}, {"", nullptr, {}}, {"", &p2, {}}};
    e.addColliders = true;
    e.triggerColliders = true;
    e.colliderSize = {2, 3, 4};
  });
  for (Transform* t : {&p1, &p2}) {
    auto* box = t->gameObject().GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vector3{2, 3, 4}));
    EXPECT_EQ(box->bounds().center, t->position());
  }
  // P3 is not in the list above, so it got no collider. The lines below then list it with
  // addColliders left alone.
  EXPECT_EQ(p3.gameObject().GetComponent<BoxCollider>(), nullptr);
  Make({{"", &p3, {}}});  // without addColliders
  EXPECT_EQ(p3.gameObject().GetComponent<BoxCollider>(), nullptr);
}

TEST_F(EndPointTest, EditingLabelsThePointsInOrder) {
  EndPoint& e = Make({{"x", &p1, {&a}}, {"", nullptr, {}}, {"End point 9", &p3, {}}});
  // Names already filled in are overwritten too. Numbers start at 1 and follow the position in the
  // list, so the entry without a transform still uses up number 2.
  e.OnValidate();
  EXPECT_EQ(e.EndPoints()[0].name, "End point 1");
  EXPECT_EQ(e.EndPoints()[1].name, "End point 2");
  EXPECT_EQ(e.EndPoints()[2].name, "End point 3");
  EXPECT_EQ(e.EndPoints()[0].enemies.size(), 1u);
  EXPECT_EQ(e.EndPoints()[0].endPoint, &p1);
}

TEST_F(EndPointTest, EditorDrawing) {
  EndPoint& e = Make({{"", &p1, {}}, {"", nullptr, {}}, {"", &p3, {}}});
  DebugDraw draw;
  {
    // Shapes are collected in draw while this scope is open, so both drawings happen inside it and
    // the checks come after.
    DebugDraw::Scope scope(world(), draw);
    e.OnDrawGizmos();
    e.addColliders = true;
    e.colliderSize = {1, 2, 1};
    e.OnDrawGizmos();
  }
  const auto& s = draw.shapes();
  // The null point draws nothing. The first pass gives 2 spheres, the second a sphere and a cube
  // for each of 2 points: 2 + 4 = 6.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].kind, ShapeKind::WireSphere);
  EXPECT_EQ(s[0].color, Color::white());
  EXPECT_EQ(s[0].radius, 0.1f);
  EXPECT_EQ(s[0].center, p1.position());
  EXPECT_EQ(s[1].center, p3.position());
  EXPECT_EQ(s[2].kind, ShapeKind::WireSphere);
  EXPECT_EQ(s[3].kind, ShapeKind::WireCube);
  EXPECT_EQ(s[3].color, Color::green());
  EXPECT_EQ(s[3].size, (Vector3{1, 2, 1}));
  EXPECT_EQ(s[3].center, p1.position());
  EXPECT_EQ(s[4].kind, ShapeKind::WireSphere);
  // White again after the green cube: the cube's color must not carry over to the next point's
  // sphere.
  EXPECT_EQ(s[4].color, Color::white());
  EXPECT_EQ(s[5].kind, ShapeKind::WireCube);
}

TEST_F(EndPointTest, ACopyStartsWithoutLists) {
  GameObject& site = world().CreateGameObject("site");
  EndPoint& e = site.AddComponent<EndPoint>([&](EndPoint& x) { x.endPoints = {{"", &p1, {}}}; });
  e.SetValidEndPointsPerEnemy(&a);
  GameObject& copy = world().Instantiate(site);
  EndPoint* ce = copy.GetComponent<EndPoint>();
  ASSERT_NE(ce, nullptr);
  // The configured points are copied but the lists built from them are not, so a copy has to
  // register its templates again.
  EXPECT_EQ(ce->EndPoints().size(), 1u);
  EXPECT_EQ(ce->GetEndPoints(&a), nullptr);
}

}  // namespace
