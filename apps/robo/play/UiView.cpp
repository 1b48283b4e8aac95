/*
 * Reads the world's object tree into a flat list of panels and items, then lays that list out on a
 * Surface. CollectUi picks the panel roots, CollectItems walks each one in child order, and
 * AssignHotkeys runs last because keys must be unique across the panels. Focus is updated from the
 * resulting frame and remembers the buttons and groups of the previous one, which is how it
 * notices a new dialog. DrawUi measures each panel with PanelHeight before drawing, so the two
 * must follow the same layout rules.
 */
#include "apps/robo/play/UiView.h"

#include <algorithm>
#include <cctype>

#include "apps/robo/play/TextCase.h"
#include "platform/core/World.h"
#include "platform/presentation/Canvas.h"

namespace robo::play {

using platform::Button;
using platform::CanvasGroup;
using platform::GameObject;
using platform::Image;
using platform::Text;

namespace {

// The words must be given in lower case, since only the object's name is folded.
bool NameHas(const GameObject& o, std::initializer_list<std::string_view> words) {
  std::string n = Lower(o.name);
  for (auto w : words)
    if (n.find(w) != std::string::npos) return true;
  return false;
}

bool HasLetters(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Looks at the object's own group and canvas, not at its ancestors'. The tree walks stop at a
// hidden object, and that is what hides its descendants.
bool Hidden(const GameObject& o) {
  if (!o.activeInHierarchy()) return true;
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled() && g->alpha() < 0.05f) return true;
  if (auto* c = o.GetComponent<platform::Canvas>(); c && !c->enabled()) return true;
  return false;
}

bool HasOwnUi(const GameObject& o) {
  return o.GetComponent<Text>() || o.GetComponent<Image>() || o.GetComponent<Button>();
}

bool HoldsUi(const GameObject& o) {
  if (Hidden(o)) return false;
  if (HasOwnUi(o)) return true;
  for (auto* child : o.transform().children())
    if (HoldsUi(child->gameObject())) return true;
  return false;
}

// A partly filled image is taken as a bar whatever its name. A full one could be plain decoration,
// so its own name or its parent's has to say that it is a bar.
bool LooksLikeBar(const GameObject& o, const Image& image) {
  if (image.fillAmount() < 0.999f || NameHas(o, {"bar", "fill", "health", "progress"})) return true;
  const platform::Transform* parent = o.transform().parent();
  return parent && NameHas(parent->gameObject(), {"stat", "bars"});
}

// Depth first: the object's own text wins, then the first child subtree that has one. A disabled
// or empty Text does not stop the search below it.
const Text* FirstText(const GameObject& o) {
  if (!o.activeInHierarchy()) return nullptr;
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) return t;
  for (auto* child : o.transform().children())
    if (auto* t = FirstText(child->gameObject())) return t;
  return nullptr;
}

// A marker: an image, or a bare object (no widget, no children), that shows a
// state by being active.
bool IsMarker(const GameObject& o) {
  // An Image decides alone: when it is disabled the object is no marker, even without children.
  if (auto* img = o.GetComponent<Image>()) return img->enabled();
  return !HasOwnUi(o) && o.transform().childCount() == 0;
}

// Searches the whole active subtree under a button, since a badge may be nested. Flags are only
// ever set here, so the order of children does not matter.
void MarkBadges(const GameObject& o, UiItem& item) {
  for (auto* child : o.transform().children()) {
    const GameObject& c = child->gameObject();
    if (!c.activeInHierarchy()) continue;
    if (IsMarker(c)) {
      if (NameHas(c, {"lock"})) item.locked = true;
      if (NameHas(c, {"select", "highlight", "marker"})) item.selected = true;
    }
    MarkBadges(c, item);
  }
}

// A group inside a panel that gets its own heading: a dialog or pop-up, not a
// button that merely names one ("ClosePanel").
bool IsHeading(const GameObject& o) {
  // The HoldsUi test keeps a dialog with nothing visible in it from leaving a lone heading.
  return !o.GetComponent<Button>() && NameHas(o, {"panel", "popup", "dialog"}) && HoldsUi(o);
}

bool GenericLabelName(const GameObject& o) {
  std::string n = Lower(o.name);
  return n == "label" || n == "text" || n == "value" || n == "amount";
}

std::string ButtonText(const GameObject& o) {
  if (const Text* t = FirstText(o)) return t->text;
  return ReadableName(o.name, true);
}

bool Skipped(const GameObject& o, const UiOptions& options) {
  return std::find(options.skip.begin(), options.skip.end(), &o) != options.skip.end();
}

// Appends in pre-order, which becomes the order on screen and the order in which focus moves.
// `group` is passed by value: a heading starts a new group for its own subtree, while its siblings
// keep the outer one. Focus uses these ids to tell a newly opened dialog.
void CollectItems(const GameObject& o, std::vector<UiItem>& items, bool isPanelRoot, platform::ObjectId group,
                  const UiOptions& options) {
  if (Hidden(o) || Skipped(o, options)) return;
  if (isPanelRoot) group = o.id();
  if (!isPanelRoot && IsHeading(o)) {
    UiItem heading;
    heading.kind = UiItem::Kind::Heading;
    heading.text = ReadableName(o.name);
    items.push_back(std::move(heading));
    group = o.id();
  }
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) {
    UiItem item;
    item.kind = UiItem::Kind::Button;
    item.text = ButtonText(o);
    item.button = b;
    // A button that fails this is still listed and drawn dimmed, but gets no hotkey and no focus.
    item.available = b->interactable && b->isActiveAndEnabled() && !platform::InputBlocker::Covering(*b);
    item.group = group;
    MarkBadges(o, item);
    items.push_back(std::move(item));
    return;  // a button's children are its label and badges
  }
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
    UiItem item;
    const platform::Transform* parent = o.transform().parent();
    // A generic name says nothing, so the parent's name labels the value: "Value" under "Coins"
    // holding 120 reads "Coins: 120". Otherwise text with letters stands alone, and a bare number
    // takes its own object's name: "ScoreText" holding 120 reads "Score 120".
    if (GenericLabelName(o) && parent && !isPanelRoot && !IsHeading(parent->gameObject()))
      item.text = ReadableName(parent->gameObject().name) + ": " + t->text;
    else
      item.text = HasLetters(t->text) ? t->text : ReadableName(o.name) + " " + t->text;
    items.push_back(std::move(item));
  }
  if (auto* img = o.GetComponent<Image>(); img && img->enabled()) {
    if (LooksLikeBar(o, *img)) {
      UiItem item;
      item.kind = UiItem::Kind::Bar;
      item.text = ReadableName(o.name);
      item.fill = img->fillAmount();
      items.push_back(std::move(item));
    }
  }
  // Markers outside buttons become a text line; those inside a button never get here, because
  // MarkBadges has turned them into flags.
  if (!isPanelRoot && IsMarker(o) && NameHas(o, {"lock", "claimed", "done"})) {
    UiItem badge;
    badge.text = "(" + ReadableName(o.name) + ")";
    items.push_back(std::move(badge));
  }
  for (auto* child : o.transform().children()) CollectItems(child->gameObject(), items, false, group, options);
}

void AddPanel(const GameObject& o, UiFrame& frame, const UiOptions& options) {
  UiPanel panel;
  panel.object = const_cast<GameObject*>(&o);
  panel.title = ReadableName(o.name);
  CollectItems(o, panel.items, true, {}, options);
  // A panel whose walk yields no items, for example only plain images, is dropped rather than
  // drawn as an empty box.
  if (!panel.items.empty()) frame.panels.push_back(std::move(panel));
}

// Goes by the bound handler and its argument, not by the label, so these keys stay the same when
// the text changes. 0 means no fixed key.
char32_t FixedHotkey(const Button& b) {
  for (const auto& binding : b.onClick) {
    if (binding.handler == "ButtonTransformationClicked") {
      if (auto* s = std::get_if<std::string>(&binding.arg)) {
        if (*s == "TO_ROBOT") return U'1';
        if (*s == "TO_CAR") return U'2';
        if (*s == "TO_BAT") return U'3';
        if (*s == "TO_FLYING_CAR") return U'4';
      }
    }
    if (binding.handler == "ButtonPauseClicked" || binding.handler == "ButtonResumeClicked") return U'p';
  }
  return 0;
}

// Folds ASCII only: std::tolower is undefined for values beyond unsigned char, so other code
// points pass unchanged.
char32_t FoldCase(char32_t c) { return c < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c; }

// Fixed keys are handed out over all panels before any label is looked at, so a label cannot take
// "p" or "1" from the button it belongs to. A second button with the same fixed key joins the rest
// and gets a key from its label. `rest` points into the panels' item vectors, so nothing may be
// added to them during this function.
void AssignHotkeys(UiFrame& frame, const UiOptions& options) {
  std::u32string taken;
  std::vector<UiItem*> rest;
  for (auto& p : frame.panels)
    for (auto& item : p.items) {
      if (item.kind != UiItem::Kind::Button || !item.available) continue;
      if (char32_t k = FixedHotkey(*item.button); k && taken.find(k) == std::u32string::npos) {
        item.hotkey = k;
        taken.push_back(k);
      } else {
        rest.push_back(&item);
      }
    }
  // Digits first ("Level 3" takes 3), then letters in label order.
  for (UiItem* item : rest) {
    std::u32string text = DecodeUtf8(item->text);
    // Pass 0 looks at digits, pass 1 at letters. If 3 is taken, "Level 3" tries l, e, v and so on,
    // skipping reserved keys. When nothing is free the hotkey stays 0 and the button is reached by
    // focus alone.
    for (int pass = 0; pass < 2 && item->hotkey == 0; ++pass) {
      for (char32_t c : text) {
        if (c >= 128 || !std::isalnum(static_cast<int>(c))) continue;
        if ((pass == 0) != (std::isdigit(static_cast<int>(c)) != 0)) continue;
        char32_t k = FoldCase(c);
        if (taken.find(k) != std::u32string::npos || options.reserved.find(k) != std::u32string::npos) continue;
        item->hotkey = k;
        taken.push_back(k);
        break;
      }
    }
  }
}

}  // namespace

// The pointers lead into this frame's panels and are invalid once items are added or the frame is
// replaced.
std::vector<const UiItem*> UiFrame::buttons() const {
  std::vector<const UiItem*> out;
  for (const auto& p : panels)
    for (const auto& item : p.items)
      if (item.kind == UiItem::Kind::Button && item.available) out.push_back(&item);
  return out;
}

UiFrame CollectUi(const platform::World& world, const UiOptions& options) {
  UiFrame frame;
  for (GameObject* root : world.RootObjects()) {
    if (!root || Skipped(*root, options) || !HoldsUi(*root)) continue;
    // Decides whether the root is one panel or a mere container. A root with a Text as a direct
    // child becomes a single panel; a root that holds only two plain group objects gives a panel
    // for each of them.
    bool direct = HasOwnUi(*root);
    for (auto* child : root->transform().children())
      direct = direct || (child->gameObject().activeInHierarchy() && HasOwnUi(child->gameObject()));
    if (direct) {
      AddPanel(*root, frame, options);
      continue;
    }
    for (auto* child : root->transform().children()) {
      const GameObject& c = child->gameObject();
      if (!Skipped(c, options) && HoldsUi(c)) AddPanel(c, frame, options);
    }
  }
  AssignHotkeys(frame, options);
  return frame;
}

// Climbs from the object through its parents until it meets a panel's object, so any descendant
// will do. The line goes in at the top, and a later call lands above an earlier one. The insertion
// shifts the items, so pointers from buttons() must be fetched again.
bool AddPanelLine(UiFrame& frame, const platform::GameObject& object, std::string text) {
  for (auto& panel : frame.panels) {
    if (!panel.object) continue;
    for (const platform::Transform* t = &object.transform(); t; t = t->parent()) {
      if (&t->gameObject() != panel.object.get()) continue;
      UiItem item;
      item.text = std::move(text);
      panel.items.insert(panel.items.begin(), std::move(item));
      return true;
    }
  }
  return false;
}

// Splits a name into words, drops widget words and capitalises the rest: "UIShopPanel" gives "UI
// Shop".
std::string ReadableName(std::string_view name, bool button) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    auto uc = static_cast<unsigned char>(c);
    if (c == '_' || c == ' ' || c == '-' || c == '(' || c == ')') {
      flush();
      continue;
    }
    bool upper = std::isupper(uc) != 0;
    bool digit = std::isdigit(uc) != 0;
    if (!word.empty()) {
      auto prev = static_cast<unsigned char>(word.back());
      bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
      // A word starts at a capital after a small letter, at the last capital of a run when a small
      // letter follows ("UIShop" splits before S), and wherever digits and non-digits meet
      // ("Level3").
      if ((upper && (std::islower(prev) || (std::isupper(prev) && nextLower))) || (digit != (std::isdigit(prev) != 0)))
        flush();
    }
    word.push_back(c);
  }
  flush();
  static const std::vector<std::string> dropped{"btn", "button", "text", "txt", "panel", "image", "img", "clone", "obj"};
  // Buttons keep words such as "Panel", which can say what the click acts on: "ClosePanel" reads
  // "Close Panel".
  static const std::vector<std::string> droppedForButtons{"btn", "button", "clone"};
  const auto& drop = button ? droppedForButtons : dropped;
  std::vector<std::string> kept;
  for (auto& w : words)
    if (std::find(drop.begin(), drop.end(), Lower(w)) == drop.end()) kept.push_back(w);
  // A name made only of dropped words keeps them, so "Panel" does not turn into an empty title.
  if (kept.empty()) kept = words;
  std::string out;
  for (auto& w : kept) {
    if (!out.empty()) out.push_back(' ');
    std::string cap = w;
    cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cap[0])));
    out += cap;
  }
  return out;
}

// Brackets the first character that matches the hotkey, as in "[P]lay" or "Level [3]". A key that
// is not in the text goes in front: key 1 on "Robot" gives "[1] Robot".
std::string ButtonLabel(const UiItem& item) {
  std::string label = item.text;
  if (item.hotkey != 0) {
    std::u32string text = DecodeUtf8(label);
    std::size_t at = std::u32string::npos;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (FoldCase(text[i]) == item.hotkey) {
        at = i;
        break;
      }
    std::string out;
    if (at != std::u32string::npos && item.hotkey != U' ') {
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == at) out.push_back('[');
        AppendUtf8(out, text[i]);
        if (i == at) out.push_back(']');
      }
    } else {
      out = item.hotkey == U' ' ? "[Space]" : "[";
      if (item.hotkey != U' ') {
        AppendUtf8(out, item.hotkey >= U'a' && item.hotkey <= U'z' ? item.hotkey - 32 : item.hotkey);
        out.push_back(']');
      }
      out += " " + label;
    }
    label = out;
  }
  if (item.locked) label += " (locked)";
  if (item.selected) label += " *";
  return label;
}

void Focus::Update(const UiFrame& frame) {
  std::vector<platform::Ref<Button>> now;
  std::vector<platform::ObjectId> groups;
  platform::Ref<Button> opened;
  for (const UiItem* item : frame.buttons()) {
    now.emplace_back(item->button);
    groups.push_back(item->group);
    // A group absent from the last update means something opened, and its first button takes the
    // focus. With no groups remembered, as on the first update, every group would look new, so the
    // test is skipped.
    if (!opened && !groups_.empty() && std::find(groups_.begin(), groups_.end(), item->group) == groups_.end())
      opened = item->button;
  }
  if (opened)
    focused_ = opened;
  else if (!focused_ || std::find(now.begin(), now.end(), focused_) == now.end())
    focused_ = now.empty() ? platform::Ref<Button>() : now.front();
  available_ = std::move(now);
  groups_ = std::move(groups);
}

void Focus::Next() {
  if (available_.empty()) return;
  auto it = std::find(available_.begin(), available_.end(), focused_);
  // Wraps from the last button to the first; a focus that is no longer in the list also restarts
  // at the first.
  focused_ = (it == available_.end() || std::next(it) == available_.end()) ? available_.front() : *std::next(it);
}

void Focus::Previous() {
  if (available_.empty()) return;
  auto it = std::find(available_.begin(), available_.end(), focused_);
  focused_ = (it == available_.end() || it == available_.begin()) ? available_.back() : *std::prev(it);
}

namespace {

// Counts the rows DrawUi will need, plus two for the border. The 4 added to a label equals
// DrawUi's two-column prefix, trailing blank and gap. With 20 columns inside, labels of 7 and 6
// need 11 + 10 = 21, so the second button wraps. Change the two functions together, or panels get
// cut off or padded.
int PanelHeight(const UiPanel& panel, int innerWidth) {
  int rows = 0, col = 0;
  bool inButtons = false;
  for (const auto& item : panel.items) {
    if (item.kind == UiItem::Kind::Button) {
      int w = Columns(ButtonLabel(item)) + 4;
      if (!inButtons || col + w > innerWidth) {
        ++rows;
        col = 0;
      }
      col += w;
      inButtons = true;
    } else if (item.kind == UiItem::Kind::Text) {
      rows += static_cast<int>(WrapText(item.text, innerWidth).size());
      inButtons = false;
    } else {
      ++rows;
      inButtons = false;
    }
  }
  return rows + 2;
}

}  // namespace

// Stacks the panels from the top and returns the number of rows used. The last one that fits is
// cut to the remaining height.
int DrawUi(Surface& s, int x, int y, int w, int h, const UiFrame& frame, const Focus& focus, const Glyphs& g) {
  int row = y;
  for (const auto& panel : frame.panels) {
    int inner = w - 4;
    int ph = std::min(PanelHeight(panel, inner), y + h - row);
    // Less than three rows cannot hold a border and one line of content.
    if (ph < 3) break;
    s.Box(x, row, w, ph, g, panel.title, Style{Colour::Cyan});
    int cy = row + 1, cx = x + 2;
    bool inButtons = false;
    for (const auto& item : panel.items) {
      if (cy >= row + ph - 1) break;
      switch (item.kind) {
        case UiItem::Kind::Heading:
          // Buttons leave `cy` on their own row so that the next one can sit beside them; other
          // items must step off that row first.
          if (inButtons) ++cy;
          inButtons = false;
          // This leaves only the switch; the check at the top of the loop then ends the panel.
          if (cy >= row + ph - 1) break;
          s.PutClipped(x + 2, cy++, "- " + item.text + " -", inner, Style{Colour::Yellow, Colour::Default, true});
          break;
        case UiItem::Kind::Text:
          if (inButtons) ++cy;
          inButtons = false;
          for (const auto& line : WrapText(item.text, inner)) {
            if (cy >= row + ph - 1) break;
            s.PutClipped(x + 2, cy++, line, inner);
          }
          break;
        case UiItem::Kind::Bar: {
          if (inButtons) ++cy;
          inButtons = false;
          if (cy >= row + ph - 1) break;
          int labelW = std::min(14, inner / 3);
          s.PutClipped(x + 2, cy, item.text, labelW);
          // The 6 is a gap on each side of the bar plus four columns for "100%". With inner = 40
          // the label takes 13 and the bar 21, and the percentage ends on the last inner column.
          int barW = std::max(1, inner - labelW - 6);
          s.Bar(x + 3 + labelW, cy, barW, item.fill, g, Style{Colour::Green}, Style{Colour::Default, Colour::Default, false, false, true});
          s.Put(x + 4 + labelW + barW, cy, std::to_string(static_cast<int>(item.fill * 100.0f + 0.5f)) + "%");
          ++cy;
          break;
        }
        case UiItem::Kind::Button: {
          std::string label = ButtonLabel(item);
          bool focused = item.available && focus.IsFocused(item.button.get());
          // Both prefixes are two columns wide, so moving the focus does not shift the buttons.
          std::string shown = (focused ? std::string("> ") : std::string("  ")) + label + " ";
          int bw = Columns(shown) + 1;
          if (!inButtons || cx + bw > x + 2 + inner) {
            if (inButtons) ++cy;
            cx = x + 2;
          }
          inButtons = true;
          if (cy >= row + ph - 1) break;
          Style st;
          if (!item.available) st.dim = true;
          // Replaces the whole style, so the focused look wins over the green of a selected
          // button.
          if (focused) st = Style{Colour::Default, Colour::Default, true, true};
          if (item.selected && !focused) st.fg = Colour::Green;
          // A label wider than the row is cut at the inner edge instead of running over the
          // border.
          s.PutClipped(cx, cy, shown, x + 2 + inner - cx, st);
          cx += bw;
          break;
        }
      }
    }
    row += ph;
  }
  return row - y;
}

}  // namespace robo::play
