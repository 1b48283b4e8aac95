// Sphere start areas: the exact order of random draws, distances between the two
// radii (uniform in distance, not in volume), directions in every octant, the
// normalisation on edit and the editor drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/debug/DebugDraw.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPoints/ListOfSpheres.h"

using namespace platform;
using Skirmora::Shapes::Sphere;
using Skirmora::StartPoints::ListOfSpheres;
using Skirmora::StartPoints::StartPointPickers::InOrderStartPoint;
using Skirmora::StartPoints::StartPointPickers::RandomGuaranteedStartPoint;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) { robo::test::ExpectNear(a, b, eps); }

// Takes seven draws per point: a magnitude and a sign for x, y and z, then the distance. The three
// coordinates form a point in a cube, which is scaled to length 1 to give the direction.
Vector3 ReplaySphere(Random& twin, Vector3 center, float radius, float inner) {
  float c[3];
  for (float& v : c) {
    float value = twin.value();
    int sign = twin.value() < 0.5f ? -1 : 1;
    v = value * static_cast<float>(sign);
  }
  Vector3 direction = Vector3{c[0], c[1], c[2]}.normalized();
  float distance = twin.Range(inner, radius);
  return center + direction * distance;
}

// Builds sphere areas around marker transforms. Points are compared with a replay on a twin
// generator, or gathered in large numbers to check how distances and directions spread. The site
// stands at (-50, 0, 0), away from the spheres, so a fallback to its own position is easy to tell
// from a drawn point.
class ListOfSpheresTest : public robo::test::WorldFixture {
 protected:
  Transform& Marker(Vector3 at) {
    auto& o = world().CreateGameObject("sphere centre");
    o.transform().SetPosition(at);
    return o.transform();
  }
  template <class Picker = InOrderStartPoint>
  ListOfSpheres& Area(std::vector<Sphere> spheres) {
    // The area gets its spheres and the object its picker before the frame runs, so the picker is
    // there when the area starts.
    auto& site = world().CreateGameObject("site");
    site.transform().SetPosition({-50, 0, 0});
    auto& area = site.AddComponent<ListOfSpheres>([&](ListOfSpheres& a) { a.startPoints = std::move(spheres); });
    site.AddComponent<Picker>();
    Step();
    return area;
  }
};

TEST_F(ListOfSpheresTest, DrawsInTheDocumentedOrder) {
  Reset(9);
  Random twin(9);
  Transform& a = Marker({1, 2, 3});
  Transform& b = Marker({-5, 0, 5});
  ListOfSpheres& area = Area<RandomGuaranteedStartPoint>({{&a, 4, 1}, {&b, 2, 2}});
  // Repeats the guaranteed picker's bookkeeping. The flags are cleared once both entries are used
  // and before the next draw; otherwise the loop below would find no free entry and not end.
  std::vector<bool> used(2, false);
  for (int i = 0; i < 200; ++i) {
    // The guaranteed picker's draws come first.
    if (used[0] && used[1]) used = {false, false};
    int entry;
    // Used entries are drawn again, so one pick can take several draws. The twin has to make these
    // repeats too, or the sphere's draws would start at the wrong number.
    do entry = twin.Range(0, 2);
    while (used[static_cast<std::size_t>(entry)]);
    used[static_cast<std::size_t>(entry)] = true;
    Vector3 expected = entry == 0 ? ReplaySphere(twin, {1, 2, 3}, 4, 1) : ReplaySphere(twin, {-5, 0, 5}, 2, 2);
    ASSERT_EQ(area.GetPoint(), expected) << "point " << i;
  }
}

TEST_F(ListOfSpheresTest, DistancesAreUniformBetweenTheRadiiAndEveryOctantIsUsed) {
  const Vector3 c{3, 3, 3};
  ListOfSpheres& area = Area({{&Marker(c), 10, 0}});
  const int n = 8000;
  double sum = 0;
  int octants[8] = {};
  for (int i = 0; i < n; ++i) {
    Vector3 off = area.GetPoint() - c;
    float d = off.magnitude();
    ASSERT_LE(d, 10.0f + 1e-4f);
    sum += d;
    // Three sign bits make the octant number: negative x adds 1, negative y 2 and negative z 4. An
    // offset with negative x and z and positive y counts in octant 5.
    ++octants[(off.x < 0 ? 1 : 0) + (off.y < 0 ? 2 : 0) + (off.z < 0 ? 4 : 0)];
  }
  // Uniform in distance: mean 5 (uniform in volume would give 7.5).
  EXPECT_NEAR(sum / n, 5.0, 0.2);
  // 1000 points are expected in an octant, with a standard deviation of about 30, so 120 is four
  // of them.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(octants[k], n / 8, 120) << "octant " << k;
}

TEST_F(ListOfSpheresTest, DirectionsLeanTowardsTheCubeCorners) {
  // The direction comes from a cube, so directions towards its corners are more
  // common than directions along its axes. Measured: the share of directions
  // within 30 degrees of one of the six axis directions.
  ListOfSpheres& area = Area({{&Marker({0, 0, 0}), 1, 1}});
  const int n = 8000;
  int nearAxis = 0;
  for (int i = 0; i < n; ++i) {
    Vector3 d = area.GetPoint();
    // For a unit vector the largest component is the cosine of the angle to the nearest axis, so
    // the limit of 30 degrees becomes a comparison with about 0.866.
    float m = std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z)));
    if (m > std::cos(30.0f * Mathf::Deg2Rad)) ++nearAxis;
  }
  // A uniform sphere puts 40 % there, a cube about 26 %.
  EXPECT_GT(nearAxis, n * 0.23);
  // The accepted counts lie between 1840 and 2400 of 8000. Evenly spread directions would give
  // about 3200 and fail here.
  EXPECT_LT(nearAxis, n * 0.30);
}

TEST_F(ListOfSpheresTest, EdgeCasesOfRadii) {
  Transform& shell = Marker({1, 0, 0});
  Transform& dot = Marker({0, 0, 7});
  ListOfSpheres& area = Area({{&shell, 2.5f, 2.5f}, {&dot, 0, 0}});
  // The picker alternates between the two entries, so the two calls in a pass must stay paired:
  // shell first, dot second.
  for (int i = 0; i < 300; ++i) {
    EXPECT_NEAR(Vector3::Distance(area.GetPoint(), {1, 0, 0}), 2.5f, 1e-4f);
    ExpectNear(area.GetPoint(), {0, 0, 7});
  }
}

TEST_F(ListOfSpheresTest, NormalisationOnEdit) {
  Transform& t = Marker({0, 0, 0});
  ListOfSpheres& area = Area({{&t, 5, 7}, {&t, 5, -2}, {&t, -1, 0}, {&t, 3, 1}});
  area.OnValidate();
  // The inner radius is raised to 0 first and then limited by the radius: 7 becomes 5 and -2
  // becomes 0. The radius itself is left as it is, so with a radius of -1 the inner one ends at -1
  // too.
  const float radius[] = {5, 5, -1, 3}, inner[] = {5, 0, -1, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(area.StartPoints()[i].radius, radius[i]) << i;
    EXPECT_EQ(area.StartPoints()[i].minDistanceFromCenter, inner[i]) << i;
  }
}

TEST_F(ListOfSpheresTest, EditorDrawing) {
  Transform& a = Marker({1, 0, 1});
  ListOfSpheres& area = Area({{&a, 3, 1}, {nullptr, 9, 9}});
  Vector3 p = area.GetPoint();
  DebugDraw draw;
  {
    DebugDraw::Scope scope(world(), draw);
    draw.color = Color::yellow();
    area.OnDrawGizmos();
  }
  const auto& s = draw.shapes();
  // The outline, the inner sphere and the last point of the one usable entry; the entry without a
  // transform adds nothing.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].kind, ShapeKind::WireSphere);
  EXPECT_EQ(s[0].color, Color::yellow());
  EXPECT_EQ(s[0].radius, 3.0f);
  EXPECT_EQ(s[1].kind, ShapeKind::SolidSphere);
  EXPECT_EQ(s[1].color, Color::black());
  EXPECT_EQ(s[1].radius, 1.0f);
  EXPECT_EQ(s[2].kind, ShapeKind::SolidSphere);
  EXPECT_EQ(s[2].color, Color::red());
  EXPECT_EQ(s[2].radius, 0.1f);
  ExpectNear(s[2].center, p);
}

TEST_F(ListOfSpheresTest, AMisconfiguredAreaGivesItsOwnPositionAndLogsOnce) {
  ListOfSpheres& area = Area({{nullptr, 1, 0}});
  ExpectNear(area.GetPoint(), {-50, 0, 0});
  ExpectNear(area.GetPoint(), {-50, 0, 0});
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains(
      "ListOfSpheres on 'site' has a start point without a transform at index 0; using its own position"));
}

}  // namespace
