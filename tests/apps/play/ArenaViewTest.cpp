/*
 * Draws small worlds into a character surface and checks the glyph, style and counts that
 * DrawArena produces. Objects are placed with At, the arena is drawn in ASCII, and Glyph turns an
 * offset from the view's centre into the cell to read. The remaining tests cover whom the view
 * follows: the live camera's target, else the active form, else the origin.
 */
#include "apps/robo/play/ArenaView.h"

#include <gtest/gtest.h>

#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/FlightCamera.h"
#include "platform/kit/Projectile.h"
#include "platform/physics/Physics.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/Renderer.h"
#include "support/WorldFixture.h"

namespace robo::play {
namespace {

using platform::GameObject;
using platform::Vector3;

class ArenaViewTest : public robo::test::WorldFixture {
 protected:
  // Places the object by its world position; the glyph tests then use offsets from the followed
  // form instead.
  GameObject& At(std::string name, Vector3 p) {
    GameObject& o = world().CreateGameObject(std::move(name));
    o.transform().SetPosition(p);
    return o;
  }
  // The cell of world point p in a 21 x 11 arena drawn at (0, 0), one unit a column.
  static char32_t Glyph(const Surface& s, float x, float z) {
    // The frame takes one cell on each side, leaving 19 by 9 inside. Offset x = 0 gives 1 +
    // floor(9.5) = 10, the middle column, and x = 5 gives 15.
    int col = 1 + static_cast<int>(std::floor(19.0f / 2.0f + x));
    // A row covers two units of z and rows count downwards, so larger z lies higher: z = 6 gives 1
    // + floor(1.5) = 2, z = 0 gives 5 and z = -6 gives 8.
    int row = 1 + static_cast<int>(std::floor(9.0f / 2.0f - z / 2.0f));
    return s.At(col, row).glyph;
  }
};

TEST_F(ArenaViewTest, EachKindIsDrawnDistinctlyAroundTheFollowedForm) {
  GameObject& robot = At("Robot_0", {10, 0, 10});
  robot.tag = "Player";
  At("Zombie", {15, 0, 10}).AddComponent<platform::EnemyAI>();
  At("Crate", {10, 0, 16}).AddComponent<platform::DestructibleTarget>();
  At("Shot", {7, 0, 10}).AddComponent<platform::Projectile>();
  GameObject& blast = At("Blast", {4, 0, 10});
  blast.AddComponent<platform::ParticleSystem>().Play();
  At("Wall", {10, 1, 4}).AddComponent<platform::BoxCollider>().size = {3, 2, 1};
  // The ground's top lies at -0.5 + 0.5 = 0, level with the objects, whereas the wall rises from 0
  // to 2. Only the wall is drawn, or the ground would fill the blank cells with the wall's glyph.
  At("Ground", {10, -0.5f, 10}).AddComponent<platform::BoxCollider>().size = {100, 1, 100};
  // Tagged as an enemy so that only its disabled renderer keeps it out of the picture and out of
  // the enemy count.
  GameObject& hidden = At("HiddenEnemy", {12, 0, 12});
  hidden.tag = "Enemy";
  hidden.AddComponent<platform::Renderer>().SetEnabled(false);

  Surface s(21, 11);
  ArenaCounts counts = DrawArena(s, 0, 0, 21, 11, world(), Glyphs::Ascii());
  // The robot stands at (10, 10), so the zombie at (15, 10) is expected at offset (5, 0), and the
  // others likewise.
  EXPECT_EQ(Glyph(s, 0, 0), U'R') << s.Text();
  EXPECT_EQ(Glyph(s, 5, 0), U'E') << s.Text();
  EXPECT_EQ(Glyph(s, 0, 6), U'T') << s.Text();
  EXPECT_EQ(Glyph(s, -3, 0), U'o') << s.Text();
  EXPECT_EQ(Glyph(s, -6, 0), U'*') << s.Text();
  EXPECT_EQ(Glyph(s, 0, -6), U'#') << s.Text();
  EXPECT_EQ(Glyph(s, 2, 2), U' ') << "a hidden enemy is not drawn\n" << s.Text();
  EXPECT_EQ(counts.enemies, 1);
  EXPECT_EQ(counts.targets, 1);
  EXPECT_EQ(counts.projectiles, 1);
  EXPECT_TRUE(s.Row(0).find("x 10  z") != std::string::npos) << s.Row(0);
}

TEST_F(ArenaViewTest, AnEnemyInTheFormsCellMarksTheForm) {
  GameObject& robot = At("Robot_0", {0, 0, 0});
  robot.tag = "Player";
  Surface alone(21, 11);
  DrawArena(alone, 0, 0, 21, 11, world(), Glyphs::Ascii());
  // Offset 0.3 gives column 1 + floor(9.8) = 10 and 0.4 gives row 1 + floor(4.3) = 5, the same
  // cell as the form at the origin.
  At("Zombie", {0.3f, 0, 0.4f}).AddComponent<platform::EnemyAI>();
  Surface beside(21, 11);
  ArenaCounts counts = DrawArena(beside, 0, 0, 21, 11, world(), Glyphs::Ascii());
  EXPECT_EQ(Glyph(beside, 0, 0), U'R') << beside.Text();
  EXPECT_EQ(counts.enemies, 1);
  // The cell of offset (0, 0), worked out again here because Glyph returns only the character and
  // the style is needed.
  int col = 1 + static_cast<int>(std::floor(19.0f / 2.0f)), row = 1 + static_cast<int>(std::floor(9.0f / 2.0f));
  EXPECT_FALSE(alone.At(col, row).style.reverse);
  EXPECT_TRUE(beside.At(col, row).style.reverse);
}

TEST_F(ArenaViewTest, FormsAreNamedByTheirKindAndShowWhereTheyFace) {
  struct Case {
    const char* name;
    char32_t glyph;
  };
  // The last name contains Car but must give F, so the kind cannot be found by searching for Car
  // anywhere in the name.
  for (const Case& c : {Case{"Robot_1", U'R'}, Case{"Car_2", U'C'}, Case{"Bat_0", U'B'}, Case{"FlyingCar_2", U'F'}}) {
    Reset();
    GameObject& form = At(c.name, {0, 0, 0});
    form.tag = "Player";
    form.transform().SetEulerAngles({0, 90, 0});  // facing +x
    Surface s(21, 11);
    DrawArena(s, 0, 0, 21, 11, world(), Glyphs::Ascii());
    EXPECT_EQ(Glyph(s, 0, 0), c.glyph) << c.name;
    // The facing mark sits in the neighbouring cell on the side the form looks to, here one column
    // to the right.
    EXPECT_EQ(Glyph(s, 1, 0), U'>') << c.name << "\n" << s.Text();
  }
}

TEST_F(ArenaViewTest, TheViewFollowsTheLiveCamerasTarget) {
  GameObject& robot = At("Robot0", {0, 0, 0});
  robot.tag = "Player";
  GameObject& bat = At("Bat0", {6, 0, 0});
  bat.tag = "Player";
  At("BatCamera", {0, 10, 0}).AddComponent<platform::FlightCamera>().target = &bat;
  // Both forms are active and tagged Player, so only the camera's target can decide for the bat.
  EXPECT_EQ(ArenaFollowed(world()), &bat);
  bat.SetActive(false);  // a target that is not there: the active form
  EXPECT_EQ(ArenaFollowed(world()), &robot);
}

TEST_F(ArenaViewTest, WithoutAFormTheViewStaysOnTheOrigin) {
  // Has the tag but no EnemyAI, so the tag alone is enough to be drawn as an enemy.
  At("Zombie", {2, 0, 0}).tag = "Enemy";
  Surface s(21, 11);
  DrawArena(s, 0, 0, 21, 11, world(), Glyphs::Ascii());
  EXPECT_EQ(Glyph(s, 2, 0), U'E') << s.Text();
}

}  // namespace
}  // namespace robo::play
