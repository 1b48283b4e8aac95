/*
 * Classifies the world's active objects and draws them from above as characters on a Surface,
 * centred on a followed object. Classify sorts an object by tag, component and name before it
 * looks for a playing effect or a solid collider, and DrawArena calls it for each active object in
 * its obstacle loop and again in its two later passes. Later writes cover earlier ones, so the
 * order is obstacles, then enemies, projectiles, targets and explosions, then player forms.
 * ArenaFollowed supplies the centre unless the caller gives one. No state is kept between calls.
 */
#include "apps/robo/play/ArenaView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "apps/robo/play/TextCase.h"
#include "platform/core/World.h"
#include "platform/kit/CarChaseCamera.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/FlightCamera.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/RobotChaseCamera.h"
#include "platform/physics/Physics.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/Renderer.h"

namespace robo::play {

using platform::GameObject;

namespace {

// A plain substring test: the text must already be lower case, because the words passed in are.
bool Has(const std::string& s, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// The walk starts at the object itself, so a tagged object counts as well as anything parented
// below it.
bool InPlayerTree(const GameObject& o) {
  for (const platform::Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().CompareTag("Player")) return true;
  return false;
}

// The order settles objects that fit several kinds: a destructible target tagged "Enemy" is a
// Target, and components and tags win over names. Among names the projectile words come first, so
// a plain object called "RocketCrate" is a Projectile.
ArenaKind NamedKind(const GameObject& o) {
  if (o.CompareTag("Player")) return ArenaKind::Player;
  if (o.GetComponent<platform::DestructibleTarget>()) return ArenaKind::Target;
  if (o.GetComponent<platform::EnemyAI>() || o.CompareTag("Enemy")) return ArenaKind::Enemy;
  if (o.GetComponent<platform::Projectile>()) return ArenaKind::Projectile;
  std::string n = Lower(o.name);
  if (Has(n, {"projectile", "bullet", "missile", "rocket", "shell"})) return ArenaKind::Projectile;
  if (Has(n, {"target", "barrel", "crate", "destructible"})) return ArenaKind::Target;
  return ArenaKind::None;
}

// Part of a form, enemy, projectile or target (its own colliders are no walls).
bool InActorTree(const GameObject& o) {
  // Names count here too, so a collider parented under a plain object called "Crates" is treated
  // as part of a target and gives no wall.
  for (const platform::Transform* t = &o.transform(); t; t = t->parent())
    if (NamedKind(t->gameObject()) != ArenaKind::None) return true;
  return false;
}

// One visible renderer is enough to show the object. An object without renderers is not hidden,
// because none_of over an empty list would be true and drop it from the view.
bool RendererHidden(const GameObject& o) {
  auto renderers = o.GetComponentsInChildren<platform::Renderer>();
  if (renderers.empty()) return false;
  return std::none_of(renderers.begin(), renderers.end(), [](auto* r) { return r->isVisible(); });
}

}  // namespace

// NamedKind decides first, so an enemy with a collider stays an enemy. The tree checks apply only
// to the two fallbacks: effects playing on a player form are no explosions, and colliders of
// actors are no obstacles. Triggers and disabled colliders do not block, so they give None.
ArenaKind Classify(const GameObject& o) {
  if (ArenaKind k = NamedKind(o); k != ArenaKind::None) return k;
  if (auto* p = o.GetComponent<platform::ParticleSystem>(); p && p->isPlaying() && !InPlayerTree(o))
    return ArenaKind::Explosion;
  if (auto* c = o.GetComponent<platform::Collider>(); c && !c->isTrigger && c->enabled() && !InActorTree(o))
    return ArenaKind::Obstacle;
  return ArenaKind::None;
}

// The flying words must be tested before "car": "FlyingCar" becomes "flyingcar", which contains
// both and has to give F. A name that matches nothing gives R.
char32_t FormGlyph(const GameObject& form) {
  std::string n = Lower(form.name);
  if (Has(n, {"flying", "flyingcar", "fly car"})) return U'F';
  if (Has(n, {"car"})) return U'C';
  if (Has(n, {"bat"})) return U'B';
  return U'R';
}

// Returns null only when there is no usable camera target, no active object tagged "Player" and no
// main camera; DrawArena then centres on the origin.
const GameObject* ArenaFollowed(const platform::World& world) {
  // The target of the form cameras that is live, as the player's view would follow it.
  for (platform::Camera* camera : world.FindObjectsOfType<platform::Camera>()) {
    if (!camera->isActiveAndEnabled()) continue;
    const GameObject* target = nullptr;
    // Each cast also requires a target that is set; otherwise the chain goes on and target stays
    // null. A camera with an inactive target does not end the search either, so the next camera
    // gets its turn.
    if (auto* robot = dynamic_cast<platform::RobotChaseCamera*>(camera); robot && robot->target)
      target = &robot->target->gameObject();
    else if (auto* car = dynamic_cast<platform::CarChaseCamera*>(camera); car && car->playerCar)
      target = &car->playerCar->gameObject();
    else if (auto* flight = dynamic_cast<platform::FlightCamera*>(camera); flight && flight->target)
      target = flight->target.get();
    if (target && target->activeInHierarchy()) return target;
  }
  for (GameObject* o : world.FindGameObjectsWithTag("Player"))
    if (o->activeInHierarchy()) return o;
  if (auto* cam = platform::Camera::Main(world)) return &cam->gameObject();
  return nullptr;
}

ArenaCounts DrawArena(Surface& s, int x, int y, int w, int h, const platform::World& world, const Glyphs& g,
                      float unitsPerColumn, const GameObject* centreOn, std::string_view title) {
  ArenaCounts counts;
  // Below this size nothing is drawn, not even the frame, and the counts stay zero.
  if (w < 6 || h < 4) return counts;
  const GameObject* followed = centreOn ? centreOn : ArenaFollowed(world);
  platform::Vector3 centre = followed ? followed->transform().position() : platform::Vector3::zero();
  // The scale is a divisor in toCell, so zero or a negative value falls back to 1.
  const float upc = unitsPerColumn > 0.0f ? unitsPerColumn : 1.0f;
  const float upr = upc * 2.0f;
  const int innerW = w - 2, innerH = h - 2;
  const float cx = static_cast<float>(innerW) / 2.0f, cy = static_cast<float>(innerH) / 2.0f;
  // Maps a world position to a cell and tells whether it lies inside the frame. Rows grow
  // downwards while z grows upwards, hence the minus. With x and y 0, innerW 40, innerH 20 and
  // scale 1, a point 3 right and 5 up from the centre gets column 1 + 23 = 24 and row 1 + floor(10
  // - 2.5) = 8. The cell is filled in even when the result is false, which the obstacle loop
  // relies on.
  auto toCell = [&](platform::Vector3 p, int& col, int& row) {
    col = x + 1 + static_cast<int>(std::floor(cx + (p.x - centre.x) / upc));
    row = y + 1 + static_cast<int>(std::floor(cy - (p.z - centre.z) / upr));
    return col > x && col < x + w - 1 && row > y && row < y + h - 1;
  };
  s.Box(x, y, w, h, g, title.empty() ? fmt::format("Arena  x {:.0f}  z {:.0f}", centre.x, centre.z) : std::string(title),
        Style{Colour::Green});

  std::vector<GameObject*> objects = world.AllObjects();
  // Obstacles first, so that everything else is drawn over them.
  for (GameObject* o : objects) {
    if (!o->activeInHierarchy() || Classify(*o) != ArenaKind::Obstacle) continue;
    platform::Bounds b = o->GetComponent<platform::Collider>()->bounds();
    if (b.max().y <= 0.05f) continue;  // the ground itself
    int c0, r0, c1, r1;
    // The top left cell comes from the smallest x and the largest z, since larger z is higher on
    // the screen. The results are ignored because a wall may have its corners outside the view and
    // still cross it.
    toCell({b.min().x, 0, b.max().z}, c0, r0);
    toCell({b.max().x, 0, b.min().z}, c1, r1);
    // Clamping to the inside of the frame keeps the border intact, and a box wholly out of view
    // leaves an empty range.
    for (int r = std::max(r0, y + 1); r <= std::min(r1, y + h - 2); ++r)
      for (int c = std::max(c0, x + 1); c <= std::min(c1, x + w - 2); ++c) s.Set(c, r, U'#', Style{Colour::White, Colour::Default, false, false, true});
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (GameObject* o : objects) {
      if (!o->activeInHierarchy()) continue;
      ArenaKind kind = Classify(*o);
      if (kind == ArenaKind::None || kind == ArenaKind::Obstacle) continue;
      // Forms last, over anything they stand on.
      if ((kind == ArenaKind::Player) != (pass == 1)) continue;
      if (kind != ArenaKind::Explosion && RendererHidden(*o)) continue;
      int col, row;
      // Objects out of view stop here, before the counters, so the totals cover only what falls
      // inside the frame.
      if (!toCell(o->transform().position(), col, row)) continue;
      switch (kind) {
        case ArenaKind::Player: {
          // An enemy in reach often stands in the form's own cell: the form is then
          // drawn in reverse red, so the player sees who is hitting it.
          const bool enemyHere = s.At(col, row).glyph == U'E';
          s.Set(col, row, FormGlyph(*o),
                enemyHere ? Style{Colour::Red, Colour::Default, true, true} : Style{Colour::Cyan, Colour::Default, true});
          platform::Vector3 f = o->transform().forward();
          // 0.38 is close to the sine of 22.5 degrees, so a level unit direction falls into one of
          // eight sectors. A forward of (0.5, 0, 0.87) gives dc 1 and dr -1, one cell up and to
          // the right, marked with a slash.
          int dc = std::fabs(f.x) > 0.38f ? (f.x > 0 ? 1 : -1) : 0;
          int dr = std::fabs(f.z) > 0.38f ? (f.z > 0 ? -1 : 1) : 0;
          char32_t mark = dr == 0 ? (dc > 0 ? U'>' : U'<') : dc == 0 ? (dr < 0 ? U'^' : U'v') : (dc == dr ? U'\\' : U'/');
          // With both steps zero, as when the form faces straight up, mark holds a meaningless '<'
          // and must not be drawn. The mark also needs a blank cell inside the frame, so it covers
          // no wall, enemy or shot.
          if (dc != 0 || dr != 0)
            if (col + dc > x && col + dc < x + w - 1 && row + dr > y && row + dr < y + h - 1 &&
                s.At(col + dc, row + dr).glyph == U' ')
              s.Set(col + dc, row + dr, mark, Style{Colour::Cyan});
          break;
        }
        case ArenaKind::Enemy:
          ++counts.enemies;
          s.Set(col, row, U'E', Style{Colour::Red, Colour::Default, true});
          break;
        case ArenaKind::Projectile:
          ++counts.projectiles;
          s.Set(col, row, U'o', Style{Colour::Magenta, Colour::Default, true});
          break;
        case ArenaKind::Target:
          ++counts.targets;
          s.Set(col, row, U'T', Style{Colour::Yellow, Colour::Default, true});
          break;
        case ArenaKind::Explosion:
          s.Set(col, row, U'*', Style{Colour::Yellow, Colour::Red, true});
          break;
        default:
          break;
      }
    }
  }
  return counts;
}

}  // namespace robo::play
