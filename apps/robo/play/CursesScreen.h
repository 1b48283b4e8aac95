#pragma once
// The terminal itself, through ncurses (wide-character build). The only part of
// the front end that includes curses.
//
// Opening puts the terminal in raw mode (Ctrl+C arrives as a key), hides the
// cursor, turns on colour when the terminal has it, and uses Unicode glyphs when
// the locale's character set is UTF-8. Closing (or destroying the screen) gives
// the terminal back as it was; so does any exit of the process and a crashing
// signal; SIGTERM, SIGHUP and SIGINT ask the loop to stop (see stopRequested),
// which then closes. Present writes only the cells that changed.

#include <optional>

#include "apps/robo/play/Screen.h"

namespace robo::play {

class CursesScreen final : public IScreen {
 public:
  CursesScreen();
  ~CursesScreen() override;
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Starts curses; false (with nothing changed) when the terminal cannot be used.
  bool Open();
  void Close();

  ScreenSize size() const override;
  bool unicode() const override { return unicode_; }
  void Present(const Surface& frame) override;
  void Beep() override;

  // Waits up to `timeoutMs` (0: does not wait) for the next key.
  std::optional<KeyPress> ReadKey(int timeoutMs);
  static bool stopRequested();

 private:
  bool open_ = false;
  bool unicode_ = false;
  bool colour_ = false;
  Surface shown_;
};

}  // namespace robo::play
