// Box start areas: the exact order of random draws, where points may and may not
// fall, the normalisation on edit, the editor drawing, and what a misconfigured
// area does.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/debug/DebugDraw.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomStartPoint.h"
#include "waves/StartPoints/ListOfBoxes.h"

using namespace platform;
using Skirmora::Shapes::Box;
using Skirmora::StartPoints::ListOfBoxes;
using Skirmora::StartPoints::StartPointPickers::InOrderStartPoint;
using Skirmora::StartPoints::StartPointPickers::RandomStartPoint;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) { robo::test::ExpectNear(a, b, eps); }

// Lets the tests loop over the axes by number: 0 is x, 1 is y and anything else is z.
float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// The documented draws for one point, replayed on a twin of the world's source.
Vector3 ReplayBox(Random& twin, Vector3 center, Vector3 size, Vector3 inner, bool oneAxis) {
  // Sizes are full edge lengths, while the draws work with distances from the centre, so both are
  // halved.
  const Vector3 h = size * 0.5f, m = inner * 0.5f;
  float off[3];
  for (int a = 0; a < 3; ++a) {
    // An axis takes two draws, magnitude first and sign second. Swapping them, or drawing the
    // three magnitudes before the signs, would put the twin out of step with the world's source.
    float magnitude = twin.Range(0.0f, Axis(h, a));
    int sign = twin.value() < 0.5f ? -1 : 1;
    off[a] = magnitude * static_cast<float>(sign);
  }
  // A value inside the inner band is replaced by a fresh distance between f2 and f3 on the same
  // side. With f1 = -0.5, f2 = 1, f3 = 3 and a draw of r = 1.2 the result is -2.2. A value already
  // outside is returned without a draw, so the number of draws differs from point to point.
  auto push = [&](float f1, float f2, float f3) {
    if (std::fabs(f1) < std::fabs(f2)) {
      float r = twin.Range(0.0f, f3 - f2);
      return f1 < 0.0f ? -f2 - r : f2 + r;
    }
    return f1;
  };
  // The axis to push is drawn after the three offsets, and only in this mode. The other mode
  // pushes the axes in the order x, y, z.
  if (oneAxis) {
    int a = twin.Range(0, 3);
    off[a] = push(off[a], Axis(m, a), Axis(h, a));
  } else {
    for (int a = 0; a < 3; ++a) off[a] = push(off[a], Axis(m, a), Axis(h, a));
  }
  return center + Vector3{off[0], off[1], off[2]};
}

// Builds start areas from marker transforms and a picker on the same object. The tests then either
// replay the random draws on a twin generator or measure where many points fall. Reset gives a
// test a fresh world with a chosen seed, so markers and areas are made again after it.
class ListOfBoxesTest : public robo::test::WorldFixture {
 protected:
  Transform& Marker(Vector3 at) {
    auto& o = world().CreateGameObject("box centre");
    o.transform().SetPosition(at);
    return o.transform();
  }
  // A start area with an in-order picker, started (one frame).
  template <class Picker = InOrderStartPoint>
  ListOfBoxes& Area(std::vector<Box> boxes, bool oneAxis = true) {
    auto& site = world().CreateGameObject("site");
    // Far away from the boxes used in the tests, so a point at (100, 0, 100) can be recognised as
    // the area's fallback to its own position.
    site.transform().SetPosition({100, 0, 100});
    auto& area = site.AddComponent<ListOfBoxes>([&](ListOfBoxes& a) {
      a.startPoints = std::move(boxes);
      a.setOneAxisToMinimum = oneAxis;
    });
    site.AddComponent<Picker>();
    // The picker has to be on the object before this frame, because the area tells it the number
    // of entries when it starts.
    Step();
    return area;
  }
};

TEST_F(ListOfBoxesTest, DrawsInTheDocumentedOrder) {
  for (bool oneAxis : {true, false}) {
    SCOPED_TRACE(oneAxis ? "one axis to the minimum" : "every axis to the minimum");
    // World and twin start from the same seed again for each mode, so a mode doesn't depend on how
    // many draws the one before it used.
    Reset(7);
    Random twin(7);
    Transform& a = Marker({10, 0, -5});
    Transform& b = Marker({-3, 2, 1});
    // The random picker draws the entry before the box draws the point.
    ListOfBoxes& area =
        Area<RandomStartPoint>({{&a, {4, 6, 8}, {2, 3, 5}}, {&b, {1, 2, 3}, {1, 1, 1}}}, oneAxis);
    for (int i = 0; i < 200; ++i) {
      int entry = twin.Range(0, 2);
      Vector3 expected = entry == 0 ? ReplayBox(twin, {10, 0, -5}, {4, 6, 8}, {2, 3, 5}, oneAxis)
                                    : ReplayBox(twin, {-3, 2, 1}, {1, 2, 3}, {1, 1, 1}, oneAxis);
      // Exact equality works because the replay does the same float arithmetic in the same order.
      // ASSERT stops at the first mismatch, since the points after a lost step would be wrong too.
      ASSERT_EQ(area.GetPoint(), expected) << "point " << i;
    }
  }
}

TEST_F(ListOfBoxesTest, PointsFillTheBoxOutsideTheInnerBox) {
  const Vector3 c{1, 2, 3}, size{2, 4, 6}, inner{1, 2, 3};
  for (bool oneAxis : {true, false}) {
    SCOPED_TRACE(oneAxis ? "one axis to the minimum" : "every axis to the minimum");
    Reset(11);
    ListOfBoxes& area = Area({{&Marker(c), size, inner}}, oneAxis);
    const int n = 4000;
    float maxAbs[3] = {0, 0, 0};
    int negative[3] = {0, 0, 0};
    int allOutside = 0;
    for (int i = 0; i < n; ++i) {
      Vector3 off = area.GetPoint() - c;
      int outside = 0;
      for (int a = 0; a < 3; ++a) {
        float v = Axis(off, a), h = Axis(size, a) * 0.5f, m = Axis(inner, a) * 0.5f;
        // The small allowance covers rounding from adding the centre and subtracting it again.
        ASSERT_LE(std::fabs(v), h + 1e-5f) << "axis " << a;
        maxAbs[a] = std::fmax(maxAbs[a], std::fabs(v));
        if (v < 0) ++negative[a];
        if (std::fabs(v) >= m - 1e-5f) ++outside;
      }
      // One axis beyond the inner half size is enough to be out of the inner box, even when the
      // other two are near the centre.
      ASSERT_GE(outside, 1) << "inside the inner box";
      if (outside == 3) ++allOutside;
    }
    for (int a = 0; a < 3; ++a) {
      // Guards against points that stay bunched near the inner box. On y, for example, some point
      // must lie more than 1.94 from the centre, where the face is at 2.
      EXPECT_GT(maxAbs[a], Axis(size, a) * 0.5f * 0.97f) << "axis " << a;
      // An even sign gives a standard deviation of about 32 in 4000 points, so 200 is a wide
      // margin.
      EXPECT_NEAR(negative[a], n / 2, 200) << "axis " << a;
    }
    // The half comes from the inner box being half the size on each axis: on x a magnitude between
    // 0 and 1 falls below 0.5 half the time. Other sizes in this test would need another expected
    // share.
    if (oneAxis) {
      // One axis forced out, the other two each out half the time: 1/4 of the points in a corner block.
      EXPECT_NEAR(allOutside, n / 4, 200);
    } else {
      EXPECT_EQ(allOutside, n);
    }
  }
}

TEST_F(ListOfBoxesTest, EdgeCasesOfSizes) {
  struct Case {
    const char* what;
    Vector3 size, inner;
    bool oneAxis;
    int axesOnTheFace;  // axes at exactly +-half size, at least
  };
  // Where inner and outer size are equal, the push has a range of zero and lands exactly on the
  // face, at 1, 2 or 3 from the centre on x, y and z. With size zero the centre is also the face,
  // so the three axes count.
  const Case cases[] = {
      {"no inner box", {2, 2, 2}, {0, 0, 0}, true, 0},
      {"inner box equal, one axis: a face", {2, 4, 6}, {2, 4, 6}, true, 1},
      {"inner box equal, all axes: a corner", {2, 4, 6}, {2, 4, 6}, false, 3},
      {"size zero: the centre", {0, 0, 0}, {0, 0, 0}, true, 3},
  };
  const Vector3 c{5, 5, 5};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset(3);
    ListOfBoxes& area = Area({{&Marker(c), k.size, k.inner}}, k.oneAxis);
    for (int i = 0; i < 500; ++i) {
      Vector3 off = area.GetPoint() - c;
      int onFace = 0;
      for (int a = 0; a < 3; ++a) {
        float h = Axis(k.size, a) * 0.5f;
        ASSERT_LE(std::fabs(Axis(off, a)), h + 1e-5f);
        if (std::fabs(std::fabs(Axis(off, a)) - h) < 1e-5f) ++onFace;
      }
      ASSERT_GE(onFace, k.axesOnTheFace);
    }
  }
}

TEST_F(ListOfBoxesTest, RotationAndScaleOfTheBoxTransformAreIgnored) {
  // Both runs start from seed 5 and so use the same draws; a difference could come only from the
  // turned and scaled transform. As the lambda resets the world itself, it doesn't matter which of
  // the two runs goes first.
  auto points = [&](bool turned) {
    Reset(5);
    Transform& t = Marker({2, 0, 2});
    if (turned) {
      t.SetEulerAngles({30, 45, 10});
      t.localScale = {3, 0.5f, 2};
    }
    ListOfBoxes& area = Area({{&t, {2, 4, 6}, {1, 1, 1}}});
    std::vector<Vector3> out;
    for (int i = 0; i < 50; ++i) out.push_back(area.GetPoint());
    return out;
  };
  EXPECT_EQ(points(false), points(true));
}

TEST_F(ListOfBoxesTest, GetMinUpToMaxPushesOutOfTheInnerBand) {
  ListOfBoxes& area = Area({});
  struct Case {
    float f1, f2, f3, lo, hi;
  };
  // The band's edge counts as outside: -1 against a band of 1 stays as it is. Negative zero goes
  // to the positive side because -0.0f < 0 is false.
  const Case cases[] = {
      {0.5f, 1, 3, 1, 3}, {-0.5f, 1, 3, -3, -1}, {0, 1, 3, 1, 3},  // zero counts as positive
      {-0.0f, 1, 3, 1, 3}, {2, 1, 3, 2, 2},       {-1, 1, 3, -1, -1},  // not inside: unchanged
      {0.2f, 1, 1, 1, 1},                                             // no room: exactly the band's edge
  };
  for (const Case& k : cases) {
    for (int i = 0; i < 50; ++i) {
      float r = area.GetMinUpToMax(k.f1, k.f2, k.f3);
      ASSERT_GE(r, k.lo) << k.f1;
      ASSERT_LE(r, k.hi) << k.f1;
    }
  }
  // Unchanged values draw nothing.
  Random twin(1);
  // Puts the source level with the twin. Had the unchanged value used a draw, the sign below would
  // come from the second number instead of the first. The earlier area must not be used after
  // this.
  Reset(1);
  ListOfBoxes& fresh = Area({});
  EXPECT_EQ(fresh.GetMinUpToMax(2, 1, 3), 2.0f);
  EXPECT_EQ(fresh.GetOneOrNegativeOne(), twin.value() < 0.5f ? -1 : 1);
}

TEST_F(ListOfBoxesTest, GetOneOrNegativeOneIsEvenlySplit) {
  ListOfBoxes& area = Area({});
  int negative = 0;
  for (int i = 0; i < 4000; ++i) {
    int s = area.GetOneOrNegativeOne();
    ASSERT_TRUE(s == 1 || s == -1);
    negative += s < 0;
  }
  // The standard deviation is about 32 here, so 150 allows for more than four of them.
  EXPECT_NEAR(negative, 2000, 150);
}

TEST(ListOfBoxesStatic, SetMinMaxVectorPicksPerAxis) {
  // True takes the smaller value on each axis and false the larger: of 1 and 0, -2 and 0, 3 and 5
  // the smaller ones are 0, -2 and 3.
  ExpectNear(ListOfBoxes::SetMinMaxVector({1, -2, 3}, {0, 0, 5}, true), {0, -2, 3});
  ExpectNear(ListOfBoxes::SetMinMaxVector({1, -2, 3}, {0, 0, 5}, false), {1, 0, 5});
}

TEST_F(ListOfBoxesTest, NormalisationOnEdit) {
  struct Case {
    Vector3 size, inner, wantSize, wantInner;
  };
  // Sizes are raised to at least 0, and the inner size is then held between 0 and the corrected
  // size. In the first case x has size -1 and inner 4, and both end at 0.
  const Case cases[] = {
      {{-1, 2, 3}, {4, -1, 1}, {0, 2, 3}, {0, 0, 1}},
      {{2, 2, 2}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}},
      {{2, 2, 2}, {3, 1, 5}, {2, 2, 2}, {2, 1, 2}},
      {{-5, -5, -5}, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}},
  };
  Transform& t = Marker({0, 0, 0});
  std::vector<Box> boxes;
  for (const Case& k : cases) boxes.push_back({&t, k.size, k.inner});
  ListOfBoxes& area = Area(boxes);
  area.OnValidate();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(area.StartPoints()[i].size, cases[i].wantSize);
    ExpectNear(area.StartPoints()[i].minDistanceFromCenter, cases[i].wantInner);
    EXPECT_EQ(area.StartPoints()[i].transform, &t);
  }
}

TEST_F(ListOfBoxesTest, EditorDrawing) {
  Transform& a = Marker({1, 0, 1});
  Transform& b = Marker({-4, 0, 2});
  // The entry without a transform sits in the middle to show that drawing skips it and carries on
  // with the next one.
  ListOfBoxes& area = Area({{&a, {2, 2, 2}, {1, 1, 1}}, {nullptr, {9, 9, 9}, {1, 1, 1}}, {&b, {4, 1, 4}, {0, 0, 0}}});
  DebugDraw draw;
  {
    DebugDraw::Scope scope(world(), draw);
    draw.color = Color::cyan();  // the first pass keeps whatever colour is current
    area.OnDrawGizmos();
  }
  const auto& s = draw.shapes();
  // Two outer boxes, two inner boxes and the last point. The outlines come first for the whole
  // list, then the inner boxes, and an inner box of size zero is still drawn.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].kind, ShapeKind::WireCube);
  EXPECT_EQ(s[0].color, Color::cyan());
  ExpectNear(s[0].center, {1, 0, 1});
  ExpectNear(s[0].size, {2, 2, 2});
  EXPECT_EQ(s[1].kind, ShapeKind::WireCube);
  ExpectNear(s[1].center, {-4, 0, 2});
  EXPECT_EQ(s[2].kind, ShapeKind::SolidCube);
  EXPECT_EQ(s[2].color, Color::black());
  ExpectNear(s[2].size, {1, 1, 1});
  EXPECT_EQ(s[3].kind, ShapeKind::SolidCube);
  EXPECT_EQ(s[4].kind, ShapeKind::SolidSphere);
  EXPECT_EQ(s[4].color, Color::red());
  EXPECT_EQ(s[4].radius, 0.1f);
  ExpectNear(s[4].center, {0, 0, 0});  // before the first point: the world origin

  // The first pick is index 0, which has a transform. A second call would reach the empty entry
  // and give the fallback position.
  Vector3 p = area.GetPoint();
  draw.Clear();
  area.drawGizmos = false;
  draw.CaptureScene(world());
  EXPECT_TRUE(draw.shapes().empty());
  area.drawGizmos = true;
  draw.CaptureScene(world());
  ASSERT_FALSE(draw.shapes().empty());
  EXPECT_EQ(draw.shapes().front().color, Color::white());  // a capture starts every component in white
  ExpectNear(draw.shapes().back().center, p);
}

TEST_F(ListOfBoxesTest, AMisconfiguredAreaGivesItsOwnPositionAndLogsOnce) {
  // Empty list.
  ListOfBoxes& empty = Area({});
  ExpectNear(empty.GetPoint(), {100, 0, 100});
  ExpectNear(empty.GetPoint(), {100, 0, 100});
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains("ListOfBoxes on 'site' has no start point at index 0 (0 entries); using its own position"));

  // An entry without a transform (the second, here).
  Reset();
  Transform& a = Marker({1, 1, 1});
  // A box of size zero gives exactly its marker's position, so the points show which entry was
  // picked.
  ListOfBoxes& holes = Area({{&a, {0, 0, 0}, {0, 0, 0}}, {nullptr, {1, 1, 1}, {0, 0, 0}}});
  ExpectNear(holes.GetPoint(), {1, 1, 1});
  ExpectNear(holes.GetPoint(), {100, 0, 100});
  ExpectNear(holes.GetPoint(), {1, 1, 1});
  ExpectNear(holes.GetPoint(), {100, 0, 100});
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);

  // A marker destroyed after start counts as missing.
  world().DestroyImmediate(a.gameObject());
  // Four calls over two entries have brought the picker back to index 0, the destroyed marker.
  ExpectNear(holes.GetPoint(), {100, 0, 100});

  // Entries removed after start: the picker still counts the old size.
  Reset();
  Transform& b = Marker({2, 2, 2});
  ListOfBoxes& shrunk = Area({{&b, {0, 0, 0}, {0, 0, 0}}, {&b, {0, 0, 0}, {0, 0, 0}}});
  // Changes the list behind the picker's back: it goes on giving 0 and 1, and index 1 now has no
  // entry.
  shrunk.StartPoints().pop_back();
  ExpectNear(shrunk.GetPoint(), {2, 2, 2});
  ExpectNear(shrunk.GetPoint(), {100, 0, 100});
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);

  // No picker on the object.
  Reset();
  auto& bare = world().CreateGameObject("bare");
  auto& lonely = bare.AddComponent<ListOfBoxes>([&](ListOfBoxes& l) { l.startPoints = {{&bare.transform(), {1, 1, 1}, {}}}; });
  Step();
  // The object stands at the origin. A point drawn from its box of size 1 would almost surely be
  // off the centre, so exactly (0, 0, 0) shows the fallback.
  ExpectNear(lonely.GetPoint(), {0, 0, 0});
  EXPECT_TRUE(log().Contains("ListOfBoxes on 'bare' has no start point picker; using its own position"));
}

TEST_F(ListOfBoxesTest, ThePickerLearnsTheSizeAtStartOrAtTheFirstPoint) {
  Transform& a = Marker({1, 0, 0});
  Transform& b = Marker({2, 0, 0});
  Transform& c = Marker({3, 0, 0});
  // Zero sizes make x name the picked marker: 1, 2 or 3.
  ListOfBoxes& area = Area({{&a, {}, {}}, {&b, {}, {}}});
  area.StartPoints().push_back({&c, {}, {}});  // added after start: never picked
  std::vector<float> xs;
  for (int i = 0; i < 5; ++i) xs.push_back(area.GetPoint().x);
  EXPECT_EQ(xs, (std::vector<float>{1, 2, 1, 2, 1}));

  // Asked before its first frame, the area finds its picker at once.
  auto& early = world().CreateGameObject("early");
  auto& area2 = early.AddComponent<ListOfBoxes>([&](ListOfBoxes& l) { l.startPoints = {{&c, {}, {}}, {&a, {}, {}}}; });
  early.AddComponent<InOrderStartPoint>();
  // No frame has run for this object yet, so the call itself has to find the picker and tell it
  // the size.
  EXPECT_EQ(area2.GetPoint().x, 3.0f);
  // Setting the size again would restart the cycle and give 3 a second time; the expected 1 shows
  // that the cycle goes on.
  Step();  // its start does not restart the picker
  EXPECT_EQ(area2.GetPoint().x, 1.0f);
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

}  // namespace
