/*
 * Records debug shapes drawn by components and renders them as a top-down SVG plan. Gizmos calls
 * look up the current world's GizmoRoute and forward to the DebugDraw registered there; with no
 * recorder they do nothing. CaptureScene registers its recorder through a Scope, then runs
 * OnDrawGizmos on the enabled components, so that each shape is stamped with the recorder's
 * current color and owner. WriteSvg works apart from that, on a plain list of shapes: it measures
 * the bounds, collects the legend, then draws, mapping x and z to the page and leaving heights to
 * the tooltips.
 */
#include "platform/debug/DebugDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

// The service the Gizmos calls look up: which recorder currently listens.
struct GizmoRoute {
  // Not owned. Null means nobody listens, and Gizmos calls are then dropped.
  DebugDraw* recorder = nullptr;
};

GizmoRoute* Route(World& world) { return world.services().Get<GizmoRoute>(); }

// Null when there is no current world, when that world has no route yet, or when its route has no
// recorder. Callers treat the three cases alike.
DebugDraw* CurrentRecorder() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  GizmoRoute* route = Route(*w);
  return route ? route->recorder : nullptr;
}

}  // namespace

std::string_view ToString(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::WireCube: return "wire cube";
    case ShapeKind::SolidCube: return "solid cube";
    case ShapeKind::WireSphere: return "wire sphere";
    case ShapeKind::SolidSphere: return "solid sphere";
    case ShapeKind::Line: return "line";
    case ShapeKind::Label: return "label";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is left out.
  return "shape";
}

// --- recorder ----------------------------------------------------------------

void DebugDraw::Add(DebugShape shape) {
  // Color and owner come from the recorder's state at this moment, so changing either affects
  // later shapes only. Whatever the incoming shape held in these two fields is overwritten.
  shape.color = color;
  shape.owner = owner_;
  shapes_.push_back(std::move(shape));
}

void DebugDraw::DrawWireCube(Vector3 center, Vector3 size) {
  DebugShape s;
  s.kind = ShapeKind::WireCube;
  s.center = center;
  s.size = size;
  Add(std::move(s));
}

void DebugDraw::DrawCube(Vector3 center, Vector3 size) {
  DebugShape s;
  s.kind = ShapeKind::SolidCube;
  s.center = center;
  s.size = size;
  Add(std::move(s));
}

void DebugDraw::DrawWireSphere(Vector3 center, float radius) {
  DebugShape s;
  s.kind = ShapeKind::WireSphere;
  s.center = center;
  s.radius = radius;
  Add(std::move(s));
}

void DebugDraw::DrawSphere(Vector3 center, float radius) {
  DebugShape s;
  s.kind = ShapeKind::SolidSphere;
  s.center = center;
  s.radius = radius;
  Add(std::move(s));
}

void DebugDraw::DrawLine(Vector3 from, Vector3 to) {
  DebugShape s;
  s.kind = ShapeKind::Line;
  // A line keeps its start in center, so the finiteness check on center in Drawable covers the
  // start point and only the end needs a check of its own.
  s.center = from;
  s.to = to;
  Add(std::move(s));
}

void DebugDraw::DrawLabel(Vector3 at, std::string text) {
  DebugShape s;
  s.kind = ShapeKind::Label;
  s.center = at;
  s.text = std::move(text);
  Add(std::move(s));
}

// Creates the route on first use and leaves it in the services afterwards. Gizmos calls consult
// the current world, so a Scope matters to them only while its world is the current one. The
// recorder must outlive the Scope, because the route holds a bare pointer to it.
DebugDraw::Scope::Scope(World& world, DebugDraw& recorder) : world_(world) {
  GizmoRoute* route = Route(world);
  if (!route) {
    world.services().Set<GizmoRoute>(std::make_shared<GizmoRoute>());
    route = Route(world);
  }
  // Remembering the earlier recorder lets scopes nest: an inner one takes over and then hands back
  // to the outer. That requires them to end in reverse order of creation.
  previous_ = route->recorder;
  route->recorder = &recorder;
}

DebugDraw::Scope::~Scope() {
  // Looked up again: the services may have been replaced meanwhile.
  if (GizmoRoute* route = Route(world_)) route->recorder = previous_;
}

// Appends to the shapes already recorded, so capturing twice without emptying the list keeps both
// sets. The Scope stays alive for the whole loop, which is what routes the Gizmos calls made
// inside OnDrawGizmos to this recorder.
void DebugDraw::CaptureScene(World& world) {
  Scope scope(world, *this);
  std::string previousOwner = owner_;
  for (Component* c : world.FindObjectsOfType<Component>()) {
    if (!c->enabled()) continue;
    // Reset for each component, so a color set by one does not carry over to the next; a component
    // that sets none draws in white.
    color = Color::white();
    // A component whose name is "Crate" and type name "Door" yields the owner "Crate/Door". This
    // string groups the legend rows and opens the tooltips.
    owner_ = c->name() + "/" + c->TypeName();
    c->OnDrawGizmos();
  }
  owner_ = previousOwner;
}

// --- Gizmos ------------------------------------------------------------------

Color Gizmos::color() {
  // White is also the color CaptureScene gives each component at the start, so a caller without a
  // recorder reads the same default.
  DebugDraw* d = CurrentRecorder();
  return d ? d->color : Color::white();
}
void Gizmos::SetColor(Color c) {
  if (DebugDraw* d = CurrentRecorder()) d->color = c;
}
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawWireCube(center, size);
}
void Gizmos::DrawCube(Vector3 center, Vector3 size) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawCube(center, size);
}
void Gizmos::DrawWireSphere(Vector3 center, float radius) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawWireSphere(center, radius);
}
void Gizmos::DrawSphere(Vector3 center, float radius) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawSphere(center, radius);
}
void Gizmos::DrawLine(Vector3 from, Vector3 to) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawLine(from, to);
}
void Gizmos::DrawLabel(Vector3 at, std::string text) {
  if (DebugDraw* d = CurrentRecorder()) d->DrawLabel(at, std::move(text));
}

// --- SVG ---------------------------------------------------------------------

namespace {

// Prints fixed decimals and then trims: 2.50 becomes "2.5" and 3.00 becomes "3".
std::string Num(double v, int decimals = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Zeros are trimmed only behind a decimal point; without this test, 100 printed with no decimals
  // would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.001 prints as "-0.00" and is trimmed to "-0", which would look odd
  // on an axis.
  if (s == "-0") s = "0";
  return s;
}

// Handles each input character once, so the ampersands it inserts are not escaped again: "a<b"
// becomes "a&lt;b". Owner names, label texts and the title must pass through here, or a stray "<"
// would break the XML.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

int Channel(float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Alpha is left out here; WriteSvg puts it in separate opacity attributes.
std::string Rgb(Color c) {
  return "rgb(" + std::to_string(Channel(c.r)) + "," + std::to_string(Channel(c.g)) + "," +
         std::to_string(Channel(c.b)) + ")";
}

// A halo that keeps text of colour `c` readable on any background.
std::string Halo(Color c) {
  // The usual luma weights, in which green counts most: pure green gives 0.7152 and gets the dark
  // halo, while pure red at 0.2126 and pure blue at 0.0722 get the light one.
  float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  return luminance < 0.5f ? "#f2f4f6" : "#1b1f24";
}

std::string ColorName(Color c) {
  struct Named {
    Color color;
    const char* name;
  };
  static const Named names[] = {{Color::white(), "white"}, {Color::black(), "black"},  {Color::red(), "red"},
                                {Color::green(), "green"}, {Color::blue(), "blue"},    {Color::yellow(), "yellow"},
                                {Color::cyan(), "cyan"},   {Color::magenta(), "magenta"}, {Color::grey(), "grey"}};
  // Compares exactly and ignores alpha. A near miss such as 0.999 in all three channels is not
  // called white but falls through to "rgb(255,255,255)".
  for (const auto& n : names)
    if (n.color.r == c.r && n.color.g == c.g && n.color.b == c.b) return n.name;
  return Rgb(c);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The bounds, legend and drawing passes of WriteSvg all filter with this test, so they agree on
// which shapes exist. A single NaN or infinity let into the bounds would spoil the scale for the
// whole picture. Only the fields a kind uses are checked, but y counts too, although it is not
// drawn.
bool Drawable(const DebugShape& s) {
  if (!Finite(s.center)) return false;
  switch (s.kind) {
    case ShapeKind::WireCube:
    case ShapeKind::SolidCube: return Finite(s.size);
    case ShapeKind::WireSphere:
    case ShapeKind::SolidSphere: return std::isfinite(s.radius);
    case ShapeKind::Line: return Finite(s.to);
    case ShapeKind::Label: return true;
  }
  return false;
}

// Bounding box on the ground plane. The first point sets all four limits, so the zero defaults
// never pull the origin in: a lone point at x = 10 gives 10 to 10, not 0 to 10.
struct Extent {
  double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  bool any = false;
  void Add(double x, double z) {
    if (!any) {
      minX = maxX = x;
      minZ = maxZ = z;
      any = true;
      return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
  }
};

// Aims at about eight grid intervals and rounds the step to 1, 2, 5 or 10 times a power of ten. A
// span of 34.8 gives raw 4.35, which becomes 5; a span of 11.6 gives 1.45, which becomes 1.
double NiceStep(double span) {
  double raw = span / 8.0;
  // Written as a negated comparison so that NaN is caught along with zero and negatives, none of
  // which log10 could turn into a usable step.
  if (!(raw > 0)) return 1.0;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double norm = raw / mag;
  double nice = norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10;
  return nice * mag;
}

// One legend row. Shapes that agree in all three fields share it.
struct Legend {
  std::string owner;
  ShapeKind kind;
  Color color;
};

}  // namespace

// Goes over the shapes three times: for the bounds that fix the scale, for the legend that fixes
// the page width, and for the drawing itself. The first two must be finished before any output,
// since the svg element states the page size up front.
std::string WriteSvg(const std::vector<DebugShape>& shapes, const SvgOptions& options) {
  Extent e;
  for (const DebugShape& s : shapes) {
    if (!Drawable(s)) continue;
    switch (s.kind) {
      case ShapeKind::WireCube:
      case ShapeKind::SolidCube: {
        // Sizes may be negative; the absolute value keeps the two corners in order and matches
        // what is drawn later.
        double hx = std::fabs(s.size.x) * 0.5, hz = std::fabs(s.size.z) * 0.5;
        e.Add(s.center.x - hx, s.center.z - hz);
        e.Add(s.center.x + hx, s.center.z + hz);
        break;
      }
      case ShapeKind::WireSphere:
      case ShapeKind::SolidSphere: {
        double r = std::fabs(s.radius);
        e.Add(s.center.x - r, s.center.z - r);
        e.Add(s.center.x + r, s.center.z + r);
        break;
      }
      case ShapeKind::Line:
        e.Add(s.center.x, s.center.z);
        e.Add(s.to.x, s.to.z);
        break;
      case ShapeKind::Label: e.Add(s.center.x, s.center.z); break;
    }
  }
  // With nothing drawable, an area of 10 by 10 units around the origin is shown, so an empty scene
  // still yields a grid.
  if (!e.any) {
    e.Add(-5, -5);
    e.Add(5, 5);
  }
  double spanX = e.maxX - e.minX, spanZ = e.maxZ - e.minZ;
  // The margin is 8% of the longer side but at least half a unit, so a single point at ordinary
  // coordinates still gets a 1 by 1 area instead of zero spans to divide by. Bounds of 30 by 10
  // get 2.4 on each side and become 34.8 by 14.8.
  double pad = std::max(0.5, 0.08 * std::max(spanX, spanZ));
  e.minX -= pad;
  e.maxX += pad;
  e.minZ -= pad;
  e.maxZ += pad;
  spanX = e.maxX - e.minX;
  spanZ = e.maxZ - e.minZ;

  // The limits apply to the drawing area alone; margins and legend come on top. Values below 100
  // are raised to 100.
  const double maxW = std::max(100, options.maxWidth), maxH = std::max(100, options.maxHeight);
  // One scale for both axes, so squares stay square and circles round. For 34.8 by 14.8 units
  // within 870 by 740 pixels, the candidates are 25 and 50; 25 wins and the area becomes 870 by
  // 370.
  const double scale = std::min(maxW / spanX, maxH / spanZ);
  const double drawW = spanX * scale, drawH = spanZ * scale;
  // The left margin holds the z labels, the bottom one the x labels, the axis arrow and the scale
  // bar, which sits 52 pixels below the drawing area.
  const double left = 70, top = 50, bottom = 80;

  // Rows appear in the order in which their combination was first recorded.
  std::vector<Legend> legend;
  for (const DebugShape& s : shapes) {
    if (!Drawable(s)) continue;
    bool seen = std::any_of(legend.begin(), legend.end(), [&](const Legend& l) {
      return l.owner == s.owner && l.kind == s.kind && l.color == s.color;
    });
    if (!seen) legend.push_back({s.owner, s.kind, s.color});
  }
  // Without legendKinds only the owner is shown, yet rows are still split by kind and color, so
  // one owner can take several rows that differ only in their swatch.
  auto legendText = [&options](const Legend& l) {
    const std::string owner = l.owner.empty() ? std::string("(no owner)") : l.owner;
    if (!options.legendKinds) return owner;
    return owner + ": " + std::string(ToString(l.kind)) + ", " + ColorName(l.color);
  };
  std::size_t longest = 12;
  for (const Legend& l : legend) longest = std::max(longest, legendText(l).size());
  // About 7 pixels per character of the 12-pixel font, plus the swatch.
  const double legendW = options.legend ? 50 + 7.0 * static_cast<double>(longest) : 0;
  const std::size_t maxLegend = 40;
  // Beyond the limit, one more row is reserved for the "more" line: 45 entries need 41 rows, hence
  // a legend height of 860.
  const std::size_t legendRows = std::min(legend.size(), maxLegend) + (legend.size() > maxLegend ? 1 : 0);
  const double legendH = options.legend ? 40 + 20.0 * static_cast<double>(legendRows) : 0;

  const double width = left + drawW + 30 + legendW;
  const double height = std::max(top + drawH + bottom, top + legendH);

  auto px = [&](double x) { return left + (x - e.minX) * scale; };
  // SVG y grows downwards, so z is flipped: maxZ lands on the top edge and minZ on the bottom one.
  auto py = [&](double z) { return top + (e.maxZ - z) * scale; };

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width, 0) + "\" height=\"" + Num(height, 0) +
         "\" viewBox=\"0 0 " + Num(width, 0) + " " + Num(height, 0) + "\" font-family=\"sans-serif\">\n";
  out += "<rect x=\"0\" y=\"0\" width=\"" + Num(width, 0) + "\" height=\"" + Num(height, 0) + "\" fill=\"#e4e7eb\"/>\n";
  out += "<text x=\"" + Num(left, 0) + "\" y=\"24\" font-size=\"16\" fill=\"#1b1f24\">" + Escape(options.title) +
         " <tspan font-size=\"12\" fill=\"#4a525c\">(seen from above: x to the right, z up; heights left out)</tspan>"
         "</text>\n";

  // Drawing area and grid.
  out += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(drawW) + "\" height=\"" + Num(drawH) +
         "\" fill=\"#a9b0b9\" stroke=\"#59616b\"/>\n";
  const double step = NiceStep(std::max(spanX, spanZ));
  // Just enough decimals to tell neighbouring grid labels apart: none from a step of 1 upwards,
  // one for 0.5, two for 0.05.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  out += "<g stroke=\"#959ca6\" stroke-width=\"1\">\n";
  // Starts at the first multiple of step inside the area, for example -5 for minX = -5.8 and step
  // 1. The small tolerance keeps a line that falls on the far edge when repeated addition has
  // drifted slightly past it.
  for (double x = std::ceil(e.minX / step) * step; x <= e.maxX + 1e-9; x += step) {
    // Repeated addition may miss zero by a tiny amount, so the axis is recognised within a
    // millionth of a step.
    bool axis = std::fabs(x) < step * 1e-6;
    out += "<line x1=\"" + Num(px(x)) + "\" y1=\"" + Num(top) + "\" x2=\"" + Num(px(x)) + "\" y2=\"" +
           Num(top + drawH) + "\"" + (axis ? " stroke=\"#6b737d\" stroke-width=\"1.5\"" : "") + "/>\n";
  }
  for (double z = std::ceil(e.minZ / step) * step; z <= e.maxZ + 1e-9; z += step) {
    bool axis = std::fabs(z) < step * 1e-6;
    out += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(py(z)) + "\" x2=\"" + Num(left + drawW) + "\" y2=\"" +
           Num(py(z)) + "\"" + (axis ? " stroke=\"#6b737d\" stroke-width=\"1.5\"" : "") + "/>\n";
  }
  // This group stays open past the labels, through the axis arrows and the scale bar, which
  // inherit its font size and fill unless they set their own.
  out += "</g>\n<g font-size=\"11\" fill=\"#2c333b\">\n";
  // Must run over the same values as the grid loop above, or labels and lines would part. Values
  // close to zero are printed as exactly 0.
  for (double x = std::ceil(e.minX / step) * step; x <= e.maxX + 1e-9; x += step)
    out += "<text x=\"" + Num(px(x)) + "\" y=\"" + Num(top + drawH + 14) + "\" text-anchor=\"middle\">" +
           Num(std::fabs(x) < step * 1e-6 ? 0.0 : x, decimals) + "</text>\n";
  for (double z = std::ceil(e.minZ / step) * step; z <= e.maxZ + 1e-9; z += step)
    out += "<text x=\"" + Num(left - 6) + "\" y=\"" + Num(py(z) + 4) + "\" text-anchor=\"end\">" +
           Num(std::fabs(z) < step * 1e-6 ? 0.0 : z, decimals) + "</text>\n";
  out += "<text x=\"" + Num(left + drawW) + "\" y=\"" + Num(top + drawH + 30) +
         "\" text-anchor=\"end\" font-size=\"13\">x →</text>\n";
  out += "<text x=\"" + Num(left - 40) + "\" y=\"" + Num(top + 10) + "\" font-size=\"13\">z ↑</text>\n";
  // Scale bar: one grid step.
  const double barY = top + drawH + 52, barW = step * scale;
  out += "<g stroke=\"#1b1f24\" stroke-width=\"2\"><line x1=\"" + Num(left) + "\" y1=\"" + Num(barY) + "\" x2=\"" +
         Num(left + barW) + "\" y2=\"" + Num(barY) + "\"/><line x1=\"" + Num(left) + "\" y1=\"" + Num(barY - 5) +
         "\" x2=\"" + Num(left) + "\" y2=\"" + Num(barY + 5) + "\"/><line x1=\"" + Num(left + barW) + "\" y1=\"" +
         Num(barY - 5) + "\" x2=\"" + Num(left + barW) + "\" y2=\"" + Num(barY + 5) + "\"/></g>\n";
  out += "<text x=\"" + Num(left + barW + 8) + "\" y=\"" + Num(barY + 4) + "\">scale: " + Num(step, decimals) +
         (step == 1.0 ? " unit" : " units") + " (grid spacing)</text>\n";
  out += "</g>\n";

  // Shapes, in the order recorded.
  auto tooltip = [](const DebugShape& s) {
    // The tooltip gives y as well, so heights missing from the plan can still be read by hovering
    // over a shape.
    std::string t = (s.owner.empty() ? std::string("(no owner)") : s.owner) + ": " + std::string(ToString(s.kind)) +
                    " at (" + Num(s.center.x) + ", " + Num(s.center.y) + ", " + Num(s.center.z) + ")";
    if (s.kind == ShapeKind::WireCube || s.kind == ShapeKind::SolidCube)
      t += " size (" + Num(s.size.x) + ", " + Num(s.size.y) + ", " + Num(s.size.z) + ")";
    if (s.kind == ShapeKind::WireSphere || s.kind == ShapeKind::SolidSphere) t += " radius " + Num(s.radius);
    if (s.kind == ShapeKind::Line) t += " to (" + Num(s.to.x) + ", " + Num(s.to.y) + ", " + Num(s.to.z) + ")";
    if (s.kind == ShapeKind::Label) t += " \"" + s.text + "\"";
    // Escaped once as a whole, which covers both the owner and a label's text.
    return "<title>" + Escape(t) + "</title>";
  };
  out += "<g>\n";
  // SVG paints in document order, so shapes recorded later cover earlier ones.
  for (const DebugShape& s : shapes) {
    if (!Drawable(s)) continue;
    const std::string rgb = Rgb(s.color);
    const std::string opacity = Num(Mathf::Clamp01(s.color.a), 2);
    switch (s.kind) {
      case ShapeKind::WireCube:
      case ShapeKind::SolidCube: {
        // A cube that is flat or tiny in x or z is still drawn at least one pixel wide. The corner
        // is worked out from the enlarged size, so the shape stays centred on its true position.
        double w = std::max(1.0, std::fabs(s.size.x) * scale), h = std::max(1.0, std::fabs(s.size.z) * scale);
        double x = px(s.center.x) - w / 2, y = py(s.center.z) - h / 2;
        // Solid cubes are filled at three quarters of their alpha, so what lies beneath shows
        // through, while the outline keeps the full alpha: 0.8 gives a fill of 0.6.
        std::string paint = s.kind == ShapeKind::WireCube
                                ? "fill=\"none\" stroke=\"" + rgb + "\" stroke-width=\"1.5\" stroke-opacity=\"" +
                                      opacity + "\""
                                : "fill=\"" + rgb + "\" fill-opacity=\"" + Num(0.75 * Mathf::Clamp01(s.color.a), 2) +
                                      "\" stroke=\"" + rgb + "\" stroke-opacity=\"" + opacity + "\"";
        out += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" " +
               paint + ">" + tooltip(s) + "</rect>\n";
        break;
      }
      case ShapeKind::WireSphere:
      case ShapeKind::SolidSphere: {
        // At least two pixels, so a sphere of zero or tiny radius remains visible as a dot.
        double r = std::max(2.0, std::fabs(s.radius) * scale);
        std::string paint = s.kind == ShapeKind::WireSphere
                                ? "fill=\"none\" stroke=\"" + rgb + "\" stroke-width=\"1.5\" stroke-opacity=\"" +
                                      opacity + "\""
                                : "fill=\"" + rgb + "\" fill-opacity=\"" + Num(0.85 * Mathf::Clamp01(s.color.a), 2) +
                                      "\" stroke=\"" + rgb + "\" stroke-opacity=\"" + opacity + "\"";
        out += "<circle cx=\"" + Num(px(s.center.x)) + "\" cy=\"" + Num(py(s.center.z)) + "\" r=\"" + Num(r) + "\" " +
               paint + ">" + tooltip(s) + "</circle>\n";
        break;
      }
      case ShapeKind::Line:
        out += "<line x1=\"" + Num(px(s.center.x)) + "\" y1=\"" + Num(py(s.center.z)) + "\" x2=\"" + Num(px(s.to.x)) +
               "\" y2=\"" + Num(py(s.to.z)) + "\" stroke=\"" + rgb + "\" stroke-width=\"1.5\" stroke-opacity=\"" +
               opacity + "\">" + tooltip(s) + "</line>\n";
        break;
      case ShapeKind::Label:
        // Shifted 4 pixels right and up from the anchor point. The paint order puts the halo
        // stroke behind the fill; otherwise the 3-pixel stroke would eat into the letters.
        out += "<text x=\"" + Num(px(s.center.x) + 4) + "\" y=\"" + Num(py(s.center.z) - 4) +
               "\" font-size=\"12\" fill=\"" + rgb + "\" stroke=\"" + Halo(s.color) +
               "\" stroke-width=\"3\" paint-order=\"stroke\">" + Escape(s.text) + tooltip(s) +
               "</text>\n";
        break;
    }
  }
  out += "</g>\n";

  if (options.legend) {
    const double lx = left + drawW + 30;
    out += "<g font-size=\"12\" fill=\"#1b1f24\">\n<text x=\"" + Num(lx) + "\" y=\"" + Num(top + 12) +
           "\" font-size=\"13\" font-weight=\"bold\">Legend</text>\n";
    double y = top + 30;
    // The 20 pixels per row must match the figure used for legendH, or rows could run off the
    // page. After the loop y stands on the next free row, where the "more" line goes.
    for (std::size_t i = 0; i < legend.size() && i < maxLegend; ++i, y += 20) {
      const Legend& l = legend[i];
      const std::string rgb = Rgb(l.color);
      // Same grey as the drawing area, so each sample is seen against the background it has in the
      // plan.
      out += "<rect x=\"" + Num(lx) + "\" y=\"" + Num(y - 11) + "\" width=\"18\" height=\"16\" fill=\"#a9b0b9\"/>";
      switch (l.kind) {
        case ShapeKind::WireCube:
          out += "<rect x=\"" + Num(lx + 3) + "\" y=\"" + Num(y - 8) + "\" width=\"12\" height=\"10\" fill=\"none\" stroke=\"" +
                 rgb + "\" stroke-width=\"1.5\"/>";
          break;
        case ShapeKind::SolidCube:
          out += "<rect x=\"" + Num(lx + 3) + "\" y=\"" + Num(y - 8) + "\" width=\"12\" height=\"10\" fill=\"" + rgb +
                 "\"/>";
          break;
        case ShapeKind::WireSphere:
          out += "<circle cx=\"" + Num(lx + 9) + "\" cy=\"" + Num(y - 3) + "\" r=\"5\" fill=\"none\" stroke=\"" + rgb +
                 "\" stroke-width=\"1.5\"/>";
          break;
        case ShapeKind::SolidSphere:
          out += "<circle cx=\"" + Num(lx + 9) + "\" cy=\"" + Num(y - 3) + "\" r=\"5\" fill=\"" + rgb + "\"/>";
          break;
        case ShapeKind::Line:
          out += "<line x1=\"" + Num(lx + 2) + "\" y1=\"" + Num(y - 3) + "\" x2=\"" + Num(lx + 16) + "\" y2=\"" +
                 Num(y - 3) + "\" stroke=\"" + rgb + "\" stroke-width=\"2\"/>";
          break;
        case ShapeKind::Label:
          out += "<text x=\"" + Num(lx + 4) + "\" y=\"" + Num(y + 1) + "\" fill=\"" + rgb + "\" stroke=\"" +
                 Halo(l.color) + "\" stroke-width=\"2\" paint-order=\"stroke\">A</text>";
          break;
      }
      out += "<text x=\"" + Num(lx + 26) + "\" y=\"" + Num(y + 1) + "\">" + Escape(legendText(l)) + "</text>\n";
    }
    if (legend.size() > maxLegend)
      out += "<text x=\"" + Num(lx) + "\" y=\"" + Num(y + 1) + "\">… and " + std::to_string(legend.size() - maxLegend) +
             " more</text>\n";
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace platform
