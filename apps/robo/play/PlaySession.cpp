/*
 * Plays the game through a terminal: key presses become game input or button clicks, the world is
 * stepped, and its state is drawn as text. HandleKey offers a key first to notices and ads, then
 * to the movement controls, then to the on-screen buttons. Frame lets expired keys go and steps
 * the world; Render draws the result and passes on pending bells. The collected widgets in ui_ are
 * a cache that Frame and Click mark stale and ui() rebuilds on demand. A terminal reports no key
 * releases, so held keys carry deadlines in the world's unscaled time.
 */
#include "apps/robo/play/PlaySession.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "apps/robo/play/ArenaView.h"
#include "apps/robo/play/TextCase.h"
#include "frontend/AsyncLoading.h"
#include "frontend/CharacterSelectionManager.h"
#include "frontend/MainMenuManager.h"
#include "frontend/ModeSelection.h"
#include "levelplay/GamePlayManager.h"
#include "platform/core/World.h"

namespace robo::play {

using platform::KeyCode;

// Quitting ends the loop. Addresses are shown, not opened: a terminal game has
// no browser to hand them to, and the player can copy them from the status line.
class PlaySession::TerminalApplication final : public platform::IApplication {
 public:
  explicit TerminalApplication(platform::World& world) : world_(world) {}
  void OpenURL(std::string_view url) override {
    lastUrl = std::string(url);
    // Draw measures from this time how long the address stays on the status line, so it uses the
    // same unscaled clock.
    openedAt = world_.time().unscaledTime();
  }
  void Quit() override { quit = true; }
  std::string lastUrl;
  float openedAt = 0.0f;
  bool quit = false;

 private:
  platform::World& world_;
};

platform::SimulatedAdNetwork::Settings SessionOptions::DefaultAdSettings() {
  platform::SimulatedAdNetwork::Settings s;
  s.latency = 0.5f;
  s.interstitialLength = 4.0f;
  s.videoLength = 10.0f;
  return s;
}

PlaySession::PlaySession(platform::World& world, SessionOptions options)
    : world_(world), options_(std::move(options)), notices_(options_.notices) {
  // Settings are read from options_ here, because the constructor's parameter has already been
  // moved from.
  ads_ = &ScreenAdNetwork::Install(world, options_.ads);
  sounds_ = &SoundLine::Install(world, options_.bell);
  app_ = std::make_shared<TerminalApplication>(world);
  // Game code that asks the world for its application now reaches this object, while app_ keeps it
  // readable for quitRequested and Draw.
  world.services().Set<platform::IApplication>(app_);
}

PlaySession::~PlaySession() = default;

bool PlaySession::quitRequested() const { return app_->quit; }

bool PlaySession::inLevel() const { return world_.activeScene().name == "GamePlay"; }

// Null outside the level scene, without an object tagged "GameController", or when that object
// lacks the component, so callers must check.
const GamePlayManager* PlaySession::LevelController() const {
  if (!inLevel()) return nullptr;
  platform::GameObject* o = world_.FindWithTag("GameController");
  return o ? o->GetComponent<GamePlayManager>() : nullptr;
}

// False in a level as long as no tagged form is active; HandleKey then uses the arrow keys for
// choosing buttons instead of moving.
bool PlaySession::FormActive() const {
  for (platform::GameObject* o : world_.FindGameObjectsWithTag("Player"))
    if (o->activeInHierarchy()) return true;
  return false;
}

// The loading screen is left out of the collected panels because DrawLoading paints it separately.
std::vector<const platform::GameObject*> PlaySession::SkippedRoots() const {
  std::vector<const platform::GameObject*> out;
  if (AsyncLoading* loader = AsyncLoading::_instance.get())
    if (loader->loadingScreen) out.push_back(loader->loadingScreen.get());
  return out;
}

// Rebuilds ui_ from the world, adds lines for things that are not widgets, and only then updates
// the focus, which has to work on the finished list. Draw calls this for every frame of sufficient
// size, whether or not the cache is fresh.
void PlaySession::Refresh() {
  UiOptions options;
  options.skip = SkippedRoots();
  // These characters have a meaning in the level. HandleKey passes p and the digits both to the
  // game and to ClickHotkey, so a button with one of them as its hotkey would be clicked by the
  // same press.
  if (inLevel()) options.reserved = U"wasdeqfp1234 ";
  ui_ = CollectUi(world_, options);
  // The models the menu shows are scene objects without widgets: name them.
  for (MainMenuManager* menu : world_.FindObjectsOfType<MainMenuManager>())
    if (menu->isActiveAndEnabled() && menu->robot && menu->robot->activeInHierarchy())
      AddPanelLine(ui_, menu->gameObject(), "Model: " + ReadableName(menu->robot->name));
  for (CharacterSelectionManager* panel : world_.FindObjectsOfType<CharacterSelectionManager>()) {
    if (!panel->isActiveAndEnabled()) continue;
    for (const auto& model : panel->characterModles)
      if (model && model->activeInHierarchy())
        AddPanelLine(ui_, panel->gameObject(), "Model: " + model->name);
  }
  // The mode panel's highlight belongs to the mode-0 button.
  for (ModeSelection* modes : world_.FindObjectsOfType<ModeSelection>()) {
    // Without a visible highlight no item is marked, so the selection shown follows the image and
    // not the mode itself.
    if (!modes->isActiveAndEnabled() || !modes->highlightImage || !modes->highlightImage->isActiveAndEnabled()) continue;
    for (auto& panel : ui_.panels)
      for (auto& item : panel.items)
        if (item.button)
          for (const auto& binding : item.button->onClick)
            if (binding.handler == "SelectMode" && binding.arg == platform::HandlerArg(0)) item.selected = true;
  }
  if (const GamePlayManager* gm = LevelController())
    for (const auto& star : gm->stars)
      if (star && star->isActiveAndEnabled())
        AddPanelLine(ui_, star->gameObject(), "Star: " + ReadableName(star->gameObject().name));
  focus_.Update(ui_);
  uiFresh_ = true;
}

// Several keys handled between two frames share one collection unless one of them clicked a
// button.
const UiFrame& PlaySession::ui() {
  if (!uiFresh_) Refresh();
  return ui_;
}

void PlaySession::Click(platform::Button& button) {
  button.Click();
  // A click handler may open or close panels, so the collected list can no longer be relied on.
  uiFresh_ = false;
}

// Clicks the first button with this hotkey and tells whether there was one. ASCII letters are
// lowered first, so "P" and "p" are the same key.
bool PlaySession::ClickHotkey(char32_t ch) {
  if (ch < 128) ch = static_cast<char32_t>(std::tolower(static_cast<int>(ch)));
  for (const UiItem* item : ui().buttons())
    if (item->hotkey == ch) {
      Click(*item->button);
      return true;
    }
  return false;
}

// Searches from the end, so with several matching buttons the one collected last is clicked. A
// button counts as back when a handler name contains "Back" or is "NoBtnClicked", or when its
// whole text is "back" or "close" in any case.
bool PlaySession::ClickBack() {
  auto buttons = ui().buttons();
  auto isBack = [](const UiItem& item) {
    for (const auto& b : item.button->onClick)
      if (b.handler.find("Back") != std::string::npos || b.handler == "NoBtnClicked") return true;
    const std::string t = Lower(item.text);
    return t == "back" || t == "close";
  };
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if (isBack(**it)) {
      Click(*(*it)->button);
      return true;
    }
  return false;
}

// Matches any part of the label or of the raw text and is case-sensitive. The first match wins, so
// an empty text clicks the first button there is.
bool PlaySession::ClickButton(std::string_view text) {
  for (const UiItem* item : ui().buttons())
    if (ButtonLabel(*item).find(text) != std::string::npos || item->text.find(text) != std::string::npos) {
      Click(*item->button);
      return true;
    }
  return false;
}

// Stands in for key releases: the first press puts the key down until now + kHoldFirst, and each
// repeat the terminal sends while the key is still down replaces that deadline with now +
// kHoldRepeat. ReleaseExpired lets go once no repeat arrives in time.
void PlaySession::Hold(KeyCode key, float now) {
  platform::Input& input = platform::Input::Of(world_);
  // Keys of the same axis pull against each other; a terminal cannot tell when
  // one was let go, so a press of one side lets go of the other.
  auto side = [](KeyCode k) {
    // Opposite directions have the same number with opposite signs, and the arrows share the codes
    // of their letters. Pressing A (-2) releases a held D or right arrow (2) but leaves W (1)
    // alone, so diagonal movement stays possible.
    switch (k) {
      case KeyCode::W: case KeyCode::UpArrow: return 1;
      case KeyCode::S: case KeyCode::DownArrow: return -1;
      case KeyCode::D: case KeyCode::RightArrow: return 2;
      case KeyCode::A: case KeyCode::LeftArrow: return -2;
      case KeyCode::E: return 3;
      case KeyCode::Q: return -3;
      default: return 0;
    }
  };
  // Keys without a side must skip this loop: their code is 0, and since -0 equals 0 they would
  // release every other key without a side, such as Space when F is pressed.
  if (int mine = side(key); mine != 0)
    for (auto it = held_.begin(); it != held_.end();) {
      if (side(it->first) == -mine) {
        input.ReleaseKey(it->first);
        // erase returns the next entry, so the iterator advances only in the other branch.
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  auto it = held_.find(key);
  if (it == held_.end()) {
    input.PressKey(key);
    held_[key] = now + kHoldFirst;
  } else {
    it->second = now + kHoldRepeat;
  }
}

// Follows the deadlines of Hold for named buttons, which have no opposites to release.
void PlaySession::HoldButton(const char* name, float now) {
  platform::Input& input = platform::Input::Of(world_);
  auto it = heldButtons_.find(name);
  if (it == heldButtons_.end()) {
    input.PressButton(name);
    heldButtons_[name] = now + kHoldFirst;
  } else {
    it->second = now + kHoldRepeat;
  }
}

// Releases keys and buttons whose deadline has been reached; one that equals now counts as
// expired. Entries leave the maps together with the release, so a later press starts again with
// kHoldFirst.
void PlaySession::ReleaseExpired(float now) {
  platform::Input& input = platform::Input::Of(world_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->second <= now) {
      input.ReleaseKey(it->first);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = heldButtons_.begin(); it != heldButtons_.end();) {
    if (it->second <= now) {
      input.ReleaseButton(it->first);
      it = heldButtons_.erase(it);
    } else {
      ++it;
    }
  }
}

void PlaySession::HandleKey(const KeyPress& key) {
  const float now = world_.time().unscaledTime();
  platform::Input& input = platform::Input::Of(world_);
  // Tested before everything else, so Ctrl+C quits even while a notice or an ad takes all other
  // keys.
  if (key.key == TermKey::Interrupt) {
    app_->quit = true;
    return;
  }
  // A resize is no real key press and must not dismiss the notices or close an ad.
  if (key.key == TermKey::Resize) return;
  // Notices are drawn over the ads, so they take the key first. One key clears them all and does
  // nothing else.
  if (!notices_.empty()) {
    notices_.clear();
    return;
  }
  if (ads_->interstitialShowing()) {
    ads_->CloseInterstitial();
    return;
  }
  // A rewarded ad cannot be dismissed by a key; presses are swallowed until it is no longer
  // showing.
  if (ads_->rewardedShowing()) return;

  const bool moving = inLevel() && FormActive();
  char32_t ch = key.key == TermKey::Char ? key.ch : 0;
  // Lowered so that the controls also work with Shift or Caps Lock. Codes from 128 up are left
  // alone, as std::tolower is defined only for values that fit an unsigned char.
  if (ch < 128 && ch != 0) ch = static_cast<char32_t>(std::tolower(static_cast<int>(ch)));

  if (moving) {
    KeyCode move = KeyCode::None;
    switch (key.key) {
      case TermKey::Up: move = KeyCode::UpArrow; break;
      case TermKey::Down: move = KeyCode::DownArrow; break;
      case TermKey::Left: move = KeyCode::LeftArrow; break;
      case TermKey::Right: move = KeyCode::RightArrow; break;
      default: break;
    }
    if (ch == U'w') move = KeyCode::W;
    if (ch == U'a') move = KeyCode::A;
    if (ch == U's') move = KeyCode::S;
    if (ch == U'd') move = KeyCode::D;
    if (ch == U'e') move = KeyCode::E;
    if (ch == U'q') move = KeyCode::Q;
    if (move != KeyCode::None) {
      Hold(move, now);
      // Movement and fire keys end here, so they neither move the focus nor click a hotkey.
      return;
    }
    if (ch == U' ') {
      // The game may read fire as a named button or as a key, so both are held and both run out by
      // deadline.
      HoldButton("Fire1", now);
      Hold(KeyCode::Space, now);
      return;
    }
    if (ch == U'f') {
      HoldButton("Fire2", now);
      Hold(KeyCode::F, now);
      return;
    }
  }

  switch (key.key) {
    case TermKey::Up:
    case TermKey::Left:
    case TermKey::BackTab:
      // Called for its side effect: a stale list is collected again and the focus updated before
      // it moves.
      ui();
      focus_.Previous();
      return;
    case TermKey::Down:
    case TermKey::Right:
    case TermKey::Tab:
      ui();
      focus_.Next();
      return;
    case TermKey::Enter:
      // The game gets the Return key as well as the click, in case its own code listens for it.
      input.TapKey(KeyCode::Return);
      ui();
      if (platform::Button* b = focus_.focused()) Click(*b);
      return;
    case TermKey::Escape:
      input.TapKey(KeyCode::Escape);
      // Does nothing more when there is no back button; the game still receives the Escape tap.
      ClickBack();
      return;
    case TermKey::Backspace:
      input.TapKey(KeyCode::Backspace);
      return;
    default:
      break;
  }
  if (ch == 0) return;
  // Relies on the letters being consecutive in KeyCode: 'c' is two past 'a' and becomes A + 2. The
  // digits below work the same way from Alpha0.
  if (ch >= U'a' && ch <= U'z') input.TapKey(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(ch - U'a')));
  if (ch >= U'0' && ch <= U'9')
    input.TapKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + static_cast<int>(ch - U'0')));
  if (ch == U' ') input.TapKey(KeyCode::Space);
  // The key was already tapped for the game, so one press can both reach game code and click a
  // button.
  ClickHotkey(ch);
}

void PlaySession::Frame(float realSeconds) {
  // Expiry is judged at the end of the coming step and before it runs. With the clock at 10.00 and
  // a step of 0.03, a key due at 10.02 is already up when the game reads its input.
  ReleaseExpired(world_.time().unscaledTime() + realSeconds);
  world_.Step(realSeconds);
  uiFresh_ = false;
}

// Draws the loading screen over the body. As its alpha falls the backdrop goes from blank to dark,
// medium and light shading, so 0.7 gives dark and 0.4 medium; below 0.05 nothing is drawn.
void PlaySession::DrawLoading(Surface& s, const Glyphs& g) const {
  AsyncLoading* loader = AsyncLoading::_instance.get();
  if (!loader || !loader->loadingScreen || !loader->loadingScreen->activeInHierarchy()) return;
  // Without a canvas group the screen counts as fully opaque.
  float alpha = loader->canvasGroup ? loader->canvasGroup->alpha() : 1.0f;
  if (alpha < 0.05f) return;
  float fill = loader->fillImage ? loader->fillImage->fillAmount() : 0.0f;
  char32_t shade = alpha > 0.9f ? U' ' : alpha > 0.6f ? g.shadeDark : alpha > 0.3f ? g.shadeMedium : g.shadeLight;
  s.Fill(0, 1, s.width(), s.height() - 2, shade, Style{Colour::Default, Colour::Default, false, false, alpha <= 0.9f});
  int w = std::min(56, s.width() - 4), h = 7;
  int x = (s.width() - w) / 2, y = (s.height() - h) / 2;
  s.Box(x, y, w, h, g, "Loading", Style{Colour::Cyan, Colour::Default, true});
  // The text changes as soon as the screen starts to fade.
  s.Put(x + 3, y + 2, alpha > 0.999f ? "Loading..." : "Ready", Style{Colour::Default, Colour::Default, true});
  // The bar stops short of the percentage: with w at 56 it covers 44 columns from x + 3, and the
  // number starts at x + 48.
  s.Bar(x + 3, y + 4, w - 12, fill, g, Style{Colour::Green}, Style{Colour::Default, Colour::Default, false, false, true});
  s.Put(x + w - 8, y + 4, fmt::format("{:3d}%", static_cast<int>(std::lround(fill * 100.0f))));
}

void PlaySession::DrawNotices(Surface& s, const Glyphs& g) const {
  if (notices_.empty()) return;
  int w = std::min(s.width() - 4, 76);
  std::vector<std::string> rows;
  for (const auto& notice : notices_)
    for (auto& row : WrapText(notice, w - 4)) rows.push_back(std::move(row));
  // Four rows go to the frame, a blank line and the prompt. Three text rows give a height of 7,
  // with the text on rows 1 to 3 of the box and the prompt on row 5. Rows beyond the capped height
  // are left out.
  int h = std::min(s.height() - 4, static_cast<int>(rows.size()) + 4);
  int x = (s.width() - w) / 2, y = (s.height() - h) / 2;
  s.Box(x, y, w, h, g, "Saved game", Style{Colour::Yellow, Colour::Default, true});
  for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < h - 4; ++i)
    s.PutClipped(x + 2, y + 1 + static_cast<int>(i), rows[i], w - 4);
  s.PutClipped(x + 2, y + h - 2, "Press any key to go on.", w - 4, Style{Colour::Default, Colour::Default, true});
}

// Tests notices before the interstitial, as HandleKey does, so the help matches what the next key
// will do. Keep the two in step when either changes.
std::string PlaySession::KeyHelp() const {
  if (!notices_.empty()) return "Any key: go on   Ctrl+C: quit";
  if (ads_->interstitialShowing()) return "Any key: close the ad   Ctrl+C: quit";
  if (inLevel() && FormActive())
    return "WASD/arrows move  E/Q up/down  Space: fire  F rockets  1-4 transform  P pause  Tab/Enter buttons  Ctrl+C quit";
  return "Arrows/Tab: choose  Enter: press  [x]: hotkey  Esc: back  Ctrl+C: quit";
}

Surface PlaySession::Draw(int width, int height, bool unicode) {
  const Glyphs& g = unicode ? Glyphs::Unicode() : Glyphs::Ascii();
  Surface s(width, height);
  // Returns before Refresh, so a terminal that is too small shows only this message and the layout
  // below can count on the minimum size.
  if (width < kMinWidth || height < kMinHeight) {
    std::string a = fmt::format("The terminal is {}x{}.", width, height);
    std::string b = fmt::format("Please make it at least {}x{}.", kMinWidth, kMinHeight);
    int y = std::max(0, height / 2 - 1);
    s.PutClipped(std::max(0, (width - Columns(a)) / 2), y, a, width);
    s.PutClipped(std::max(0, (width - Columns(b)) / 2), y + 1, b, width, Style{Colour::Default, Colour::Default, true});
    return s;
  }
  Refresh();
  std::string scene = world_.activeScene().name.empty() ? "starting" : world_.activeScene().name;
  std::string title = fmt::format(" robo  |  {}", scene);
  // The callback is optional. A problem takes the place of the save label and turns the title red.
  std::string problem = options_.saveProblem ? options_.saveProblem() : std::string();
  if (!problem.empty())
    title += "  |  " + problem;
  else if (!options_.saveLabel.empty())
    title += "  |  " + options_.saveLabel;
  s.PutClipped(0, 0, title, width, Style{problem.empty() ? Colour::Default : Colour::Red, Colour::Default, true});

  // The title has row 0, the status and help lines the last two. A height of 24 gives a body of 21
  // rows, 1 to 21.
  const int top = 1, bottom = height - 2;
  const int bodyH = bottom - top;
  if (inLevel()) {
    // The arena takes three fifths of the width, at least 40 columns: of 100 columns it gets 60
    // and the panels 40.
    int arenaW = std::max(40, width * 3 / 5);
    DrawArena(s, 0, top, arenaW, bodyH, world_, g, options_.unitsPerColumn);
    int used = DrawUi(s, arenaW, top, width - arenaW, bodyH, ui_, focus_, g);
    if (const GamePlayManager* gm = LevelController()) {
      std::string form = gm->GetActiveCharacter();
      if (form == "Robot") form = "none";  // the name it gives while no form is active
      int end = s.PutClipped(2, top + bodyH - 1, fmt::format(" Form: {} ", form), arenaW - 4,
                             Style{Colour::Cyan, Colour::Default, true});
      static constexpr std::string_view kLegend = " E enemy  T target  o shot  * blast  # wall ";
      // The legend shares the bottom border with the form's name and is dropped when they would
      // touch. It is 44 columns wide, so in an arena of 72 it starts at column 26 and needs the
      // name to end before that.
      if (end + 1 + Columns(kLegend) < arenaW - 1) s.Put(arenaW - 2 - Columns(kLegend), top + bodyH - 1, kLegend);
      // The minimap, below the panels, while its canvas is drawn.
      int mh = std::min(13, bodyH - used);
      // The minimap gets the rows DrawUi left over, at most 13, and is skipped below 5. Each of
      // its cells covers three times the distance of an arena cell.
      if (gm->canvasMinimap && gm->canvasMinimap->isDrawn() && gm->map && gm->map->target && mh >= 5)
        DrawArena(s, arenaW, top + used, width - arenaW, mh, world_, g, options_.unitsPerColumn * 3.0f,
                  gm->map->target.get(), "Minimap");
    }
  } else {
    int w = std::min(width, 90);
    DrawUi(s, (width - w) / 2, top, w, bodyH, ui_, focus_, g);
  }
  // Later layers cover earlier ones: the loading screen hides the body, ads go over it, and
  // notices come after both.
  DrawLoading(s, g);
  DrawAds(s, *ads_, g);
  if (!ads_->displayedBanners().empty()) {
    // The banner takes the top line; the title keeps its right end.
    std::string shortTitle = fmt::format(" robo  |  {} ", scene);
    // Right-aligns the short title but keeps it out of the left half: at width 80 a title of 20
    // columns starts at 60. The fill clears one column more, as a gap after the banner.
    int at = std::max(width / 2, width - Columns(shortTitle));
    s.Fill(at - 1, 0, width - at + 1, 1, U' ');
    s.PutClipped(at, 0, shortTitle, width - at, Style{Colour::Default, Colour::Default, true});
  }
  DrawNotices(s, g);

  std::string status = sounds_->Text(world_.time().unscaledTime());
  // The address is shown for kAddressSeconds after it was opened, following any sound text.
  if (!app_->lastUrl.empty() && world_.time().unscaledTime() - app_->openedAt < kAddressSeconds)
    status += (status.empty() ? "" : "   ") + std::string("Page: ") + app_->lastUrl;
  // Both bottom rows are cleared and written last, so no overlay can leave its own text under the
  // status or the help.
  s.Fill(0, height - 2, width, 1, U' ');
  s.PutClipped(0, height - 2, status, width, Style{Colour::Magenta});
  s.Fill(0, height - 1, width, 1, U' ', Style{Colour::Default, Colour::Default, false, true});
  s.PutClipped(0, height - 1, KeyHelp(), width, Style{Colour::Default, Colour::Default, false, true});
  return s;
}

void PlaySession::Render(IScreen& screen) {
  ScreenSize size = screen.size();
  Surface s = Draw(size.width, size.height, screen.unicode());
  // TakeBells is called once, in the loop's start, and each bell it reports gives one beep.
  for (int i = sounds_->TakeBells(); i > 0; --i) screen.Beep();
  screen.Present(s);
}

}  // namespace robo::play
