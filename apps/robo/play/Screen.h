#pragma once
// Where a drawn frame goes, and where the player's keys come from.
//
// IScreen: the size to draw at, and Present, which shows a finished Surface.
// The ncurses screen (CursesScreen.h) is the one a player sees; MemoryScreen keeps
// the last frame for tests, which read it as text.
//
// Keys are terminal keys (TermKey), already decoded: a printable character, or
// one of the named keys. A terminal reports presses only (no releases).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/robo/play/Surface.h"

namespace robo::play {

enum class TermKey : std::uint8_t {
  Char,  // `ch` holds the character (lower and upper case as typed)
  Up,
  Down,
  Left,
  Right,
  Tab,
  BackTab,
  Enter,
  Escape,
  Backspace,
  Interrupt,  // Ctrl+C
  Resize,
};

struct KeyPress {
  TermKey key = TermKey::Char;
  char32_t ch = 0;

  static KeyPress Of(TermKey k) { return KeyPress{k, 0}; }
  static KeyPress Char(char32_t c) { return KeyPress{TermKey::Char, c}; }
  bool operator==(const KeyPress&) const = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual ScreenSize size() const = 0;
  // Whether Unicode glyphs (box lines, blocks) show; ASCII is used otherwise.
  virtual bool unicode() const = 0;
  virtual void Present(const Surface& frame) = 0;
  // The terminal bell.
  virtual void Beep() {}
};

class MemoryScreen final : public IScreen {
 public:
  explicit MemoryScreen(int width = 100, int height = 32, bool unicode = true)
      : size_{width, height}, unicode_(unicode) {}

  ScreenSize size() const override { return size_; }
  bool unicode() const override { return unicode_; }
  void Present(const Surface& frame) override {
    last_ = frame;
    ++presents_;
  }
  void Beep() override { ++beeps_; }

  void SetSize(int width, int height) { size_ = {width, height}; }
  const Surface& last() const { return last_; }
  std::string Text() const { return last_.Text(); }
  bool Contains(const std::string& text) const { return last_.Contains(text); }
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }

 private:
  ScreenSize size_;
  bool unicode_;
  Surface last_;
  int presents_ = 0;
  int beeps_ = 0;
};

}  // namespace robo::play
