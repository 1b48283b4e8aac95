#pragma once
// Editor-time debug drawing. Components describe themselves in OnDrawGizmos by
// calling the Gizmos functions; the shapes go to the DebugDraw recorder installed
// as a service of the current world (world().services()), and nowhere when none
// is installed. A configuration tool (or a test) captures a scene with
// DebugDraw::CaptureScene and renders the list with WriteSvg, a picture seen from
// above: x to the right, z up the page, heights (y) left out.
//
// Nothing here runs in the frame loop; simulation never depends on it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class World;

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  constexpr bool operator==(const Color&) const = default;
};

enum class ShapeKind { WireCube, SolidCube, WireSphere, SolidSphere, Line, Label };

std::string_view ToString(ShapeKind kind);

// One recorded shape. Cubes use `center` and `size` (full edge lengths, world
// axes); spheres `center` and `radius`; lines run from `center` to `to`; labels
// put `text` at `center`. `owner` names what drew it ("object/Component").
struct DebugShape {
  ShapeKind kind = ShapeKind::WireCube;
  Color color;
  Vector3 center;
  Vector3 size;
  float radius = 0.0f;
  Vector3 to;
  std::string text;
  std::string owner;
};

class DebugDraw {
 public:
  // The drawing colour of the shapes that follow.
  Color color = Color::white();

  // Recorded with every following shape.
  void SetOwner(std::string owner) { owner_ = std::move(owner); }

  void DrawWireCube(Vector3 center, Vector3 size);
  void DrawCube(Vector3 center, Vector3 size);
  void DrawWireSphere(Vector3 center, float radius);
  void DrawSphere(Vector3 center, float radius);
  void DrawLine(Vector3 from, Vector3 to);
  void DrawLabel(Vector3 at, std::string text);

  const std::vector<DebugShape>& shapes() const { return shapes_; }
  void Clear() { shapes_.clear(); }

  // Calls OnDrawGizmos of every enabled component on an object active in the
  // hierarchy, objects in creation order, components in the order they were added,
  // with this recorder installed as the world's DebugDraw service for the duration
  // (the previous one is put back afterwards). Before each component the colour is
  // reset to white and the owner set to "object name/ComponentType", so no
  // component inherits the colour another one left behind.
  void CaptureScene(World& world);

  // While a scope lives, the Gizmos calls made in `world` reach `recorder`; the
  // recorder in place before is put back when it ends. Scopes nest.
  class Scope {
   public:
    Scope(World& world, DebugDraw& recorder);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World& world_;
    DebugDraw* previous_;
  };

 private:
  void Add(DebugShape shape);
  std::vector<DebugShape> shapes_;
  std::string owner_;
};

// The drawing calls components make in OnDrawGizmos; they reach the current
// world's DebugDraw service and do nothing without one.
struct Gizmos {
  static Color color();
  static void SetColor(Color c);
  static void DrawWireCube(Vector3 center, Vector3 size);
  static void DrawCube(Vector3 center, Vector3 size);
  static void DrawWireSphere(Vector3 center, float radius);
  static void DrawSphere(Vector3 center, float radius);
  static void DrawLine(Vector3 from, Vector3 to);
  static void DrawLabel(Vector3 at, std::string text);
};

struct SvgOptions {
  std::string title = "Top view";
  // Largest size of the drawing area in pixels; the legend is added to the right.
  int maxWidth = 900;
  int maxHeight = 700;
  bool legend = true;
  // Whether a legend row names the shape kind and colour after the owner; off
  // when the owners already say what each shape is.
  bool legendKinds = true;
};

// An SVG document of the shapes seen from above, in the order recorded (later
// shapes on top): cubes as rectangles, spheres as circles, wire shapes outlined,
// solid shapes filled. It carries a coordinate grid with labelled lines, the axis
// directions, a scale bar and a legend of owners, kinds and colours; every shape
// has a tooltip with its owner and coordinates. Shapes with non-finite values are
// left out.
std::string WriteSvg(const std::vector<DebugShape>& shapes, const SvgOptions& options = {});

}  // namespace platform
