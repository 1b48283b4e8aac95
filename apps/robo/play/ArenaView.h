#pragma once
// The top-down view of a level: the ground plane (x to the right, z up the
// screen) around the followed object, one column per `unitsPerColumn` world units
// and one row per two columns' worth (terminal cells are about twice as tall as
// wide).
//
// Followed: the target of the first live form camera (robot or car chase camera,
// flight camera) when that target is active, else the first active object tagged
// "Player", else the main camera's object, else the origin.
//
// What is drawn, each object active in the hierarchy by what it is:
//   player form  R robot, C car, B bat, F flying car (from its name), with a
//                mark one cell ahead in the direction it faces
//   enemy        E (an enemy AI agent, or tag "Enemy" on anything but a target)
//   projectile   o (a kit projectile, or a name with projectile, bullet, missile,
//                rocket or shell)
//   target       T (a destructible target, or a name with target, barrel, crate
//                or destructible)
//   explosion    * (a particle effect playing on an object that is no form)
//   obstacle     # (the ground box of a solid collider on any other object that
//                rises above the ground)
// Objects whose renderer is disabled are left out, except obstacles and
// explosions.

#include <string>
#include <string_view>

#include "apps/robo/play/Surface.h"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace robo::play {

enum class ArenaKind { None, Player, Enemy, Projectile, Target, Explosion, Obstacle };

ArenaKind Classify(const platform::GameObject& object);
char32_t FormGlyph(const platform::GameObject& form);
const platform::GameObject* ArenaFollowed(const platform::World& world);

struct ArenaCounts {
  int enemies = 0;
  int targets = 0;
  int projectiles = 0;
};

// Draws into the rectangle (with a frame titled `title`, else with the centre's
// coordinates) and returns what it counted in view. `centreOn` replaces the
// followed object (the minimap centres on its own target).
ArenaCounts DrawArena(Surface& surface, int x, int y, int w, int h, const platform::World& world,
                      const Glyphs& glyphs, float unitsPerColumn = 1.0f,
                      const platform::GameObject* centreOn = nullptr, std::string_view title = {});

}  // namespace robo::play
