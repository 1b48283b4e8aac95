// Debug drawing: how components reach the recorder, what a capture records, and
// the SVG top view a designer reads.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "platform/debug/DebugDraw.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Draws one wire sphere from the gizmo hook. With setColor it draws in red and leaves blue as the
// current colour, so a capture that did not reset the colour would hand blue to the next painter.
class Painter : public Behaviour<Painter> {
 public:
  Vector3 at;
  bool setColor = false;
  void OnDrawGizmos() override {
    if (setColor) Gizmos::SetColor(Color::red());
    Gizmos::DrawWireSphere(at, 1.0f);
    if (setColor) Gizmos::SetColor(Color::blue());  // left behind for whoever draws next
  }
};

class DebugDrawTest : public robo::test::WorldFixture {};

// With no scope open, even SetColor has no effect: the colour reads white right after red was set.
TEST_F(DebugDrawTest, GizmosWithoutARecorderDrawNowhere) {
  Gizmos::SetColor(Color::red());
  Gizmos::DrawCube({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(Gizmos::color(), Color::white());
}

TEST_F(DebugDrawTest, ScopesRouteTheCallsAndNest) {
  DebugDraw outer, inner;
  {
    DebugDraw::Scope a(world(), outer);
    Gizmos::DrawLine({0, 0, 0}, {1, 0, 0});
    {
      // The inner scope takes over the world's calls until its brace closes; its end gives them
      // back to outer, which is why the "back" label lands there.
      DebugDraw::Scope b(world(), inner);
      Gizmos::SetColor(Color::green());
      Gizmos::DrawSphere({1, 2, 3}, 0.5f);
    }
    // Green was set while inner was recording. The colour belongs to each recorder, so this label
    // in outer is still white.
    Gizmos::DrawLabel({0, 0, 0}, "back");
  }
  // Both scopes have ended, so this cube is recorded nowhere and outer stays at two shapes.
  Gizmos::DrawCube({0, 0, 0}, {1, 1, 1});
  ASSERT_EQ(outer.shapes().size(), 2u);
  EXPECT_EQ(outer.shapes()[0].kind, ShapeKind::Line);
  EXPECT_EQ(outer.shapes()[1].kind, ShapeKind::Label);
  EXPECT_EQ(outer.shapes()[1].color, Color::white());
  ASSERT_EQ(inner.shapes().size(), 1u);
  EXPECT_EQ(inner.shapes()[0].color, Color::green());
  EXPECT_EQ(inner.shapes()[0].radius, 0.5f);
}

TEST_F(DebugDrawTest, CaptureResetsTheColourPerComponentAndSkipsWhatIsOff) {
  world().CreateGameObject("first").AddComponent<Painter>([](Painter& p) { p.setColor = true; });
  world().CreateGameObject("second").AddComponent<Painter>([](Painter& p) { p.at = {5, 0, 0}; });
  world().CreateGameObject("disabled").AddComponent<Painter>().SetEnabled(false);
  world().CreateGameObject("inactive").AddComponent<Painter>();
  // Four painters exist, but one component is disabled and one object inactive, which leaves two
  // shapes, in creation order.
  world().Find("inactive")->SetActive(false);

  DebugDraw draw;
  draw.CaptureScene(world());
  ASSERT_EQ(draw.shapes().size(), 2u);
  // The owner is the object's name, a slash and the component's class name.
  EXPECT_EQ(draw.shapes()[0].owner, "first/Painter");
  EXPECT_EQ(draw.shapes()[0].color, Color::red());
  EXPECT_EQ(draw.shapes()[1].owner, "second/Painter");
  EXPECT_EQ(draw.shapes()[1].color, Color::white());
  // The capture's recorder is not left behind.
  Gizmos::DrawCube({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(draw.shapes().size(), 2u);
}

// A point in the picture's own coordinates, where y grows down the page.
struct Placed {
  double x, y;
};

// Centre of the first element whose tooltip mentions `owner`.
Placed Find(const std::string& svg, const std::string& element, const std::string& owner) {
  std::smatch m;
  if (element == "circle") {
    // The owner goes into the pattern unescaped and only has to match the start of the tooltip:
    // "east" finds "east: solid sphere, red". Characters with a meaning in a regex would change
    // the match.
    std::regex re("<circle cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\"[^>]*><title>" + owner);
    if (std::regex_search(svg, m, re)) return {std::stod(m[1]), std::stod(m[2])};
  } else {
    // A rect is placed by its corner, so half its width and height are added: x 10 and width 40
    // give a centre at 30.
    std::regex re("<rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([-0-9.]+)\" height=\"([-0-9.]+)\"[^>]*><title>" +
                  owner);
    if (std::regex_search(svg, m, re))
      return {std::stod(m[1]) + std::stod(m[3]) / 2, std::stod(m[2]) + std::stod(m[4]) / 2};
  }
  // Records a failure without stopping the test; the caller goes on with the point (0, 0).
  ADD_FAILURE() << "no " << element << " for " << owner;
  return {0, 0};
}

TEST_F(DebugDrawTest, SvgIsATopViewWithGridScaleAndLegend) {
  DebugDraw draw;
  // The owner and the colour hold for the shapes that follow until they are set again, so both
  // cubes belong to "area" and differ in colour.
  draw.SetOwner("area");
  draw.DrawWireCube({0, 0, 0}, {10, 2, 4});
  draw.color = Color::black();
  draw.DrawCube({0, 0, 0}, {2, 2, 2});
  draw.SetOwner("east");
  draw.color = Color::red();
  draw.DrawSphere({4, 0, 0}, 0.1f);
  draw.SetOwner("north");
  // Height 9 is far from z 3, so mixing up the two axes would break the ratio checked below.
  draw.DrawSphere({0, 9, 3}, 0.5f);
  draw.SetOwner("labels");
  draw.DrawLabel({-4, 0, -1}, "spawn <1> & co");
  draw.SetOwner("broken");
  draw.DrawWireSphere({std::nanf(""), 0, 0}, 1.0f);

  SvgOptions options;
  options.title = "Spawn site";
  const std::string svg = WriteSvg(draw.shapes(), options);

  // Searching backwards from position 0 can only match at the very start, so this checks the first
  // characters.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find("Spawn site"), std::string::npos);
  EXPECT_NE(svg.find("x →"), std::string::npos);
  EXPECT_NE(svg.find("z ↑"), std::string::npos);
  EXPECT_NE(svg.find("scale: 1 unit (grid spacing)"), std::string::npos);
  EXPECT_NE(svg.find("Legend"), std::string::npos);
  EXPECT_NE(svg.find("area: wire cube, white"), std::string::npos);
  EXPECT_NE(svg.find("area: solid cube, black"), std::string::npos);
  EXPECT_NE(svg.find("east: solid sphere, red"), std::string::npos);
  EXPECT_NE(svg.find("spawn &lt;1&gt; &amp; co"), std::string::npos);
  EXPECT_EQ(svg.find("broken"), std::string::npos) << "a shape with a NaN is left out";
  EXPECT_EQ(svg.find("nan"), std::string::npos);

  // x grows to the right, z grows up the page, heights are left out.
  Placed centre = Find(svg, "rect", "area: wire cube");
  Placed east = Find(svg, "circle", "east");
  Placed north = Find(svg, "circle", "north");
  EXPECT_GT(east.x, centre.x + 1);
  EXPECT_NEAR(east.y, centre.y, 0.01);
  // Further north means a smaller y on the page.
  EXPECT_LT(north.y, centre.y - 1);
  EXPECT_NEAR(north.x, centre.x, 0.01);
  // One scale both ways: 4 units east and 3 units north keep their ratio.
  EXPECT_NEAR((east.x - centre.x) / (centre.y - north.y), 4.0 / 3.0, 0.01);

  std::ofstream(::testing::TempDir() + "debug_draw_top_view.svg") << svg;
}

TEST_F(DebugDrawTest, EmptyListStillGivesAReadablePicture) {
  // No shapes means no extent to fit the picture to, yet the scale is still written.
  const std::string svg = WriteSvg({});
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("scale:"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
