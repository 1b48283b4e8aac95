// Marker start areas: current positions, the picker's order, the editor drawing
// and missing markers.

#include <gtest/gtest.h>

#include <vector>

#include "platform/debug/DebugDraw.h"
#include "support/WorldFixture.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/ReverseOrderStartPoint.h"
#include "waves/StartPoints/ListOfTransforms.h"

using namespace platform;
using Skirmora::StartPoints::ListOfTransforms;
using Skirmora::StartPoints::StartPointPickers::InOrderStartPoint;
using Skirmora::StartPoints::StartPointPickers::ReverseOrderStartPoint;

namespace {

// Builds areas whose points are the marker positions themselves, with no random part, so the
// results can be compared exactly. The picker goes backwards through the list: with two markers
// the second comes first, which shows that the order is the picker's and not the list's. A point
// at (0, 0, -9) is the area's own position.
class ListOfTransformsTest : public robo::test::WorldFixture {
 protected:
  Transform& Marker(Vector3 at) {
    auto& o = world().CreateGameObject("marker");
    o.transform().SetPosition(at);
    return o.transform();
  }
  ListOfTransforms& Area(std::vector<Ref<Transform>> markers) {
    auto& site = world().CreateGameObject("site");
    site.transform().SetPosition({0, 0, -9});
    auto& area = site.AddComponent<ListOfTransforms>([&](ListOfTransforms& a) { a.startPoints = std::move(markers); });
    site.AddComponent<ReverseOrderStartPoint>();
    Step();
    return area;
  }
};

TEST_F(ListOfTransformsTest, GivesTheCurrentPositionOfThePickedMarker) {
  Transform& a = Marker({1, 0, 0});
  Transform& b = Marker({2, 0, 0});
  ListOfTransforms& area = Area({&a, &b});
  EXPECT_EQ(area.GetPoint(), (Vector3{2, 0, 0}));
  EXPECT_EQ(area.GetPoint(), (Vector3{1, 0, 0}));
  // The area has already given out this marker's old position, so the next result shows that
  // positions are read at the time of the call.
  b.SetPosition({5, 5, 5});
  EXPECT_EQ(area.GetPoint(), (Vector3{5, 5, 5}));
  // A marker under a moving parent follows it.
  a.SetParent(&b);
  // The fourth pick is marker a again, and only its parent has moved. Comparing with a.position()
  // avoids assuming what the change of parent did to its place.
  b.Translate({1, 0, 0}, Space::World);
  EXPECT_EQ(area.GetPoint(), a.position());
  EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(ListOfTransformsTest, EditorDrawing) {
  Transform& a = Marker({1, 0, 0});
  ListOfTransforms& area = Area({&a, nullptr, &Marker({0, 0, 4})});
  // Index 2 is picked first, so the remembered point is the last marker and not the empty entry
  // before it.
  area.GetPoint();
  DebugDraw draw;
  draw.CaptureScene(world());
  const auto& s = draw.shapes();
  // Two spheres for the usable markers and one for the last point.
  ASSERT_EQ(s.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(s[static_cast<std::size_t>(i)].kind, ShapeKind::WireSphere);
    EXPECT_EQ(s[static_cast<std::size_t>(i)].color, Color::white());
    EXPECT_EQ(s[static_cast<std::size_t>(i)].radius, 0.2f);
    EXPECT_EQ(s[static_cast<std::size_t>(i)].owner, "site/ListOfTransforms");
  }
  EXPECT_EQ(s[1].center, (Vector3{0, 0, 4}));
  EXPECT_EQ(s[2].kind, ShapeKind::SolidSphere);
  EXPECT_EQ(s[2].color, Color::red());
  EXPECT_EQ(s[2].center, (Vector3{0, 0, 4}));  // the last point given out
}

TEST_F(ListOfTransformsTest, AMissingMarkerGivesTheAreasOwnPosition) {
  Transform& a = Marker({1, 0, 0});
  Transform& b = Marker({2, 0, 0});
  ListOfTransforms& area = Area({&a, &b});
  // Destroyed after the start, so the picker still counts two entries. The order 1, 0, 1 meets the
  // missing marker on the first and third calls, with a single error for both.
  world().DestroyImmediate(b.gameObject());
  EXPECT_EQ(area.GetPoint(), (Vector3{0, 0, -9}));
  EXPECT_EQ(area.GetPoint(), (Vector3{1, 0, 0}));
  EXPECT_EQ(area.GetPoint(), (Vector3{0, 0, -9}));
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
}

TEST_F(ListOfTransformsTest, AReplacedPickerIsFoundAndStartedForTheList) {
  Transform& a = Marker({1, 0, 0});
  Transform& b = Marker({2, 0, 0});
  ListOfTransforms& area = Area({&a, &b});
  EXPECT_EQ(area.GetPoint(), (Vector3{2, 0, 0}));
  GameObject& site = area.gameObject();
  // The area has already used this picker. It has to notice that it is gone, find the new one and
  // tell it the list size, although its own start is long past.
  world().DestroyImmediate(*site.GetComponent<ReverseOrderStartPoint>());
  site.AddComponent<InOrderStartPoint>();
  // The new picker begins its own sequence at index 0. The old one would have given index 0 here
  // too, so the next two results together show the change of order.
  EXPECT_EQ(area.GetPoint(), (Vector3{1, 0, 0}));
  EXPECT_EQ(area.GetPoint(), (Vector3{2, 0, 0}));
  // Without any picker: the area's own position, one error however often it is asked.
  world().DestroyImmediate(*site.GetComponent<InOrderStartPoint>());
  EXPECT_EQ(area.GetPoint(), (Vector3{0, 0, -9}));
  EXPECT_EQ(area.GetPoint(), (Vector3{0, 0, -9}));
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
}

}  // namespace
