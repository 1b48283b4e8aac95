#pragma once
// One game played in a terminal, without the terminal: the world with the
// assembled game, the player's keys turned into engine input and button clicks,
// and frames drawn from the scenes' state into a Surface. The terminal loop
// (apps/robo/PlayCommand.cpp) and the tests drive it the same way:
//
//   session.HandleKey(key) ...;   // keys that arrived since the last frame
//   session.Frame(realSeconds);   // one engine frame of that real duration
//   session.Render(screen);       // draw and present
//
// Keys
//   menus      arrows or Tab / Shift+Tab move the focus over the available
//              buttons; Enter clicks the focused one; a button's shown hotkey
//              clicks it; Esc clicks the screen's back button, if it has one
//   level      while a form is active: WASD or the arrows move, E and Q climb
//              and sink in flight (held keys are fed as held engine keys, which
//              drive the movement axes), Space fires ("Fire1" and the Space key),
//              F fires rockets ("Fire2" and the F key);
//              1 to 4 transform, P pauses and resumes; Tab and Enter still choose
//              buttons, and the arrows do when no form is active
//   ads        any key closes an interstitial; a rewarded video runs to its end
//   always     Ctrl+C quits; a notice (the save report) is dismissed by any key
// The status line names the sounds as they start (SoundLine.h) and, for a few
// seconds, an address the game asked to open (a store page): it is shown there,
// never handed to a browser. Quitting (the exit dialog's Yes) ends the session.
//
// A terminal reports presses only: a key counts as held from its press until no
// repeat of it arrived for kHoldFirst seconds (the terminal's repeat delay) after
// the first press, kHoldRepeat after a repeat. Pressing a direction lets go of
// the opposite one.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/robo/play/AdOverlay.h"
#include "apps/robo/play/Screen.h"
#include "apps/robo/play/SoundLine.h"
#include "apps/robo/play/Surface.h"
#include "apps/robo/play/UiView.h"
#include "platform/presentation/Input.h"
#include "platform/services/Application.h"

class GamePlayManager;
namespace platform {
class World;
}

namespace robo::play {

struct SessionOptions {
  bool bell = false;             // ring the terminal bell for "LevelComplete"
  float unitsPerColumn = 1.0f;   // arena scale
  platform::SimulatedAdNetwork::Settings ads = DefaultAdSettings();
  std::vector<std::string> notices;  // shown at start, one box, until a key
  std::string saveLabel;             // where the game is saved, for the title line
  // Asked every frame: non-empty while the game cannot be saved (shown instead
  // of saveLabel), since saving can be switched off after the start.
  std::function<std::string()> saveProblem;

  static platform::SimulatedAdNetwork::Settings DefaultAdSettings();
};

// The smallest terminal the screens are laid out for.
inline constexpr int kMinWidth = 80;
inline constexpr int kMinHeight = 24;

class PlaySession {
 public:
  static constexpr float kHoldFirst = 0.55f;
  static constexpr float kHoldRepeat = 0.15f;
  // How long a store or cross-promotion address the game opens stays in the
  // status line (it is shown there, not opened).
  static constexpr float kAddressSeconds = 8.0f;

  // Installs the session's ad network, audio output and application service into
  // `world`, which must not have used them yet. The game is installed and booted
  // by the caller (before or after).
  PlaySession(platform::World& world, SessionOptions options);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  void HandleKey(const KeyPress& key);
  void Frame(float realSeconds);
  // Draws the current state at the screen's size and presents it.
  void Render(IScreen& screen);
  // The frame as it would be drawn, for a given size.
  Surface Draw(int width, int height, bool unicode);

  bool quitRequested() const;
  bool inLevel() const;
  platform::World& world() { return world_; }
  ScreenAdNetwork& ads() { return *ads_; }
  SoundLine& sounds() { return *sounds_; }
  const Focus& focus() const { return focus_; }
  // The current frame's UI (as last drawn or collected).
  const UiFrame& ui();
  // Clicks the available button whose label (as shown, or its text) contains
  // `text`; false when none. Tests and scripted checks use it.
  bool ClickButton(std::string_view text);

 private:
  class TerminalApplication;
  void Refresh();
  bool FormActive() const;
  const GamePlayManager* LevelController() const;
  void Hold(platform::KeyCode key, float now);
  void HoldButton(const char* name, float now);
  void ReleaseExpired(float now);
  bool ClickHotkey(char32_t ch);
  bool ClickBack();
  void Click(platform::Button& button);
  std::vector<const platform::GameObject*> SkippedRoots() const;
  void DrawLoading(Surface& s, const Glyphs& g) const;
  void DrawNotices(Surface& s, const Glyphs& g) const;
  std::string KeyHelp() const;

  platform::World& world_;
  SessionOptions options_;
  ScreenAdNetwork* ads_ = nullptr;
  SoundLine* sounds_ = nullptr;
  std::shared_ptr<TerminalApplication> app_;
  Focus focus_;
  UiFrame ui_;
  bool uiFresh_ = false;
  std::vector<std::string> notices_;
  std::map<platform::KeyCode, float> held_;  // key -> real time it lets go
  std::map<std::string, float, std::less<>> heldButtons_;  // input button -> real time it lets go
};

}  // namespace robo::play
