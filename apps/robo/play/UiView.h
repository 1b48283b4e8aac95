#pragma once
// The menu and HUD part of a frame, read from the engine's UI state
// (platform/presentation/UI.h) of the objects active in the hierarchy.
//
// Collect walks the root objects in creation order and turns every root that
// holds UI into a panel; a root that only groups others (neither it nor a child
// of it carries a widget) gives one panel per child instead. Inside a panel, depth first in hierarchy order:
//   - a Button (enabled, on an active object) becomes a button item; its label is
//     the first non-empty Text below it (so that text is not shown twice), else
//     its object's name made readable; an active marker named like a lock below
//     it marks it locked, one named like a selection marker or highlight marks it
//     selected;
//   - a Text becomes a line; a value without letters ("500", "0 / 50") gets its
//     object's readable name in front ("Coin 500"); a text object with a generic
//     name ("Label", "Text", "Value", "Amount") gets its parent's ("Day 1: 500");
//   - a marker (an image, or a bare object without widget or children) named
//     lock, claimed or done shows as "(Lock)", "(Claimed)";
//   - an Image that reads as a bar (its name says bar, fill, health or progress,
//     its parent's says stat or bars, or its fill is below 1) becomes a bar with
//     its readable name;
//   - an object named "...Panel", "...PopUp" or "...Dialog" below the panel root
//     (not a button) starts a heading; a generic text name is not prefixed there.
// A CanvasGroup with alpha below 0.05, or a Canvas that is not drawn, hides its
// subtree. Objects that carry no UI
// are not panels.
//
// Buttons are available (can take focus and be clicked) when active, enabled and
// interactable. Hotkeys: a fixed key for the level controls (1 to 4 the
// transformations robot, car, bat, flying car; P pause and resume), else the
// first digit of the label, else its first letter, that no other available button
// of the frame has taken (characters listed in `reserved` are skipped).

#include <string>
#include <vector>

#include "apps/robo/play/Surface.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

namespace platform {
class World;
}

namespace robo::play {

struct UiItem {
  enum class Kind { Heading, Text, Bar, Button };
  Kind kind = Kind::Text;
  std::string text;
  float fill = 0.0f;
  platform::Ref<platform::Button> button;
  bool available = false;
  bool locked = false;
  bool selected = false;
  char32_t hotkey = 0;  // 0: none; U' ' shows as "Space"
  // The panel root or the nearest "...Panel" / "...PopUp" / "...Dialog" object above.
  platform::ObjectId group;
};

struct UiPanel {
  platform::Ref<platform::GameObject> object;
  std::string title;
  std::vector<UiItem> items;
};

struct UiFrame {
  std::vector<UiPanel> panels;
  // Available buttons in layout order (pointers into `panels`).
  std::vector<const UiItem*> buttons() const;
};

struct UiOptions {
  std::u32string reserved;  // hotkey characters not to hand out
  // Roots to leave out (the loading screen, drawn on its own).
  std::vector<const platform::GameObject*> skip;
};

UiFrame CollectUi(const platform::World& world, const UiOptions& options = {});

// Adds a text line at the top of the panel that holds `object` (or the panel whose
// object is an ancestor of it); false when no panel holds it.
bool AddPanelLine(UiFrame& frame, const platform::GameObject& object, std::string text);

// "mainMenuCoinText" -> "Main Menu Coin"; "StartBtn" -> "Start"; "lvl_3" -> "Lvl 3".
// A button's name keeps every word but "Btn" / "Button" ("ClosePanel" -> "Close
// Panel").
std::string ReadableName(std::string_view objectName, bool button = false);

// The label a button shows: "[S]tart", "Ba[c]k", "[1] Robot", "[Space] Fire".
std::string ButtonLabel(const UiItem& item);

// Which button has the focus, kept across frames by identity.
class Focus {
 public:
  // Called once per frame with the frame's available buttons: keeps the focus on
  // the same button when it is still there; when a group (panel or dialog) that
  // had no available button in the last frame now has one (a panel opened), its
  // first button takes the focus; when the focused one went away, the first
  // available one does.
  void Update(const UiFrame& frame);
  void Next();
  void Previous();
  platform::Button* focused() const { return focused_.get(); }
  bool IsFocused(const platform::Button* b) const { return b && focused_.get() == b; }

 private:
  std::vector<platform::Ref<platform::Button>> available_;
  std::vector<platform::ObjectId> groups_;
  platform::Ref<platform::Button> focused_;
};

// Draws the panels into the rectangle, one box per panel, top to bottom; panels
// that do not fit are cut at the bottom. Returns the rows used.
int DrawUi(Surface& surface, int x, int y, int w, int h, const UiFrame& frame, const Focus& focus,
           const Glyphs& glyphs);

}  // namespace robo::play
