/*
 * Runs the terminal through ncurses: Open sets it up, Present sends changed cells, ReadKey turns
 * curses input into KeyPress values and Close gives the terminal back. The open_ flag guards the
 * calls that touch curses, so they do nothing or return an empty result while the screen is
 * closed. Stop signals only set a flag that stopRequested reports; the loop that polls it has to
 * do the closing. Present compares each frame with the last one in shown_, which must therefore
 * match what was sent.
 */
#include "apps/robo/play/CursesScreen.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Must come before the curses header, which declares the wide-character calls used below, such as
// get_wch and setcchar, only when this is set.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>

#include <csignal>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <cwchar>

namespace robo::play {

namespace {

// The type a signal handler may portably write. Nothing sets it back to 0, so a stop request lasts
// for the rest of the process.
volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) { gStop = 1; }

// An exit from anywhere (std::exit, the end of main) leaves a usable terminal.
void RestoreAtExit() {
  // After Close the terminal has already been given back, and isendwin keeps this from ending
  // curses twice.
  if (!isendwin()) endwin();
}

#if !defined(__SANITIZE_ADDRESS__)
// A crash too: the terminal is given back, then the signal does what it would
// have done (the handler is reset first). endwin is not async-signal-safe, but
// the process is ending either way and a raw, hidden-cursor terminal is worse.
void OnFatalSignal(int sig) {
  endwin();
  std::raise(sig);
}
#endif

// Gives each combination its own number from 1 to 64, since pair 0 is the terminal's own default
// in curses. Foreground 2 on background 3 gives 1 + 16 + 3 = 20. Open and Present must both use
// this formula.
short PairFor(Colour fg, Colour bg) {
  return static_cast<short>(1 + static_cast<int>(fg) * 8 + static_cast<int>(bg));
}

short CursesColour(Colour c) {
  switch (c) {
    case Colour::Red: return COLOR_RED;
    case Colour::Green: return COLOR_GREEN;
    case Colour::Yellow: return COLOR_YELLOW;
    case Colour::Blue: return COLOR_BLUE;
    case Colour::Magenta: return COLOR_MAGENTA;
    case Colour::Cyan: return COLOR_CYAN;
    case Colour::White: return COLOR_WHITE;
    case Colour::Default: break;
  }
  // After use_default_colors, -1 stands for the terminal's own colour.
  return -1;
}

}  // namespace

CursesScreen::CursesScreen() = default;

CursesScreen::~CursesScreen() { Close(); }

bool CursesScreen::Open() {
  if (open_) return true;
  // The locale must be set before the character set is asked for and before curses starts, as both
  // depend on it.
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  unicode_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  // Unlike initscr, newterm returns null on failure instead of ending the process, so the caller
  // can report it.
  if (!newterm(nullptr, stdout, stdin)) return false;
  open_ = true;
  // A function-local static registers the exit hook once, however often the screen is closed and
  // opened again.
  static const bool registered = std::atexit(RestoreAtExit) == 0;
  (void)registered;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Waits 25 ms after an escape byte for the rest of a key sequence, so that a lone Escape is
  // reported quickly.
  set_escdelay(25);
  typeahead(-1);  // a frame is drawn whole; keys wait for the next frame
  curs_set(0);
  if (has_colors()) {
    start_color();
    use_default_colors();
    colour_ = true;
    for (int f = 0; f < 8; ++f)
      for (int b = 0; b < 8; ++b)
        init_pair(PairFor(static_cast<Colour>(f), static_cast<Colour>(b)), CursesColour(static_cast<Colour>(f)),
                  CursesColour(static_cast<Colour>(b)));
  }
  // Set after newterm, because ncurses installs handlers of its own for SIGINT and SIGTERM while
  // starting.
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
  // (The address sanitizer reports crashes itself; its handler stays.)
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  // Resets the signal to its default action on entry, so the raise in OnFatalSignal ends the
  // process instead of calling the handler again.
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &fatal, nullptr);
#endif
  // The restarted terminal shows nothing of the last frame, so the memory of it is dropped and the
  // next refresh repaints from scratch.
  shown_ = Surface();
  clearok(stdscr, TRUE);
  return true;
}

// Clearing open_ first makes a second call, such as the destructor's, do nothing.
void CursesScreen::Close() {
  if (!open_) return;
  open_ = false;
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

bool CursesScreen::stopRequested() { return gStop != 0; }

ScreenSize CursesScreen::size() const {
  if (!open_) return {};
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  // curses reports rows first, while ScreenSize takes the width first.
  return {w, h};
}

void CursesScreen::Present(const Surface& frame) {
  if (!open_) return;
  // A change of size makes the old cells useless for comparison: the screen is erased and every
  // cell but the last is written. The comparison below runs only for equal sizes, so shown_ is
  // read within its bounds.
  bool full = shown_.width() != frame.width() || shown_.height() != frame.height();
  if (full) erase();
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const Cell& c = frame.At(x, y);
      if (!full && shown_.At(x, y) == c) continue;
      // The bottom-right cell of a terminal scrolls it when written; leave it.
      if (y == frame.height() - 1 && x == frame.width() - 1) continue;
      attr_t attrs = A_NORMAL;
      if (c.style.bold) attrs |= A_BOLD;
      if (c.style.reverse) attrs |= A_REVERSE;
      if (c.style.dim) attrs |= A_DIM;
      short pair = colour_ ? PairFor(c.style.fg, c.style.bg) : 0;
      wchar_t wch[2] = {static_cast<wchar_t>(c.glyph), L'\0'};
      // Without a UTF-8 locale, characters outside ASCII may not be printable, so each becomes a
      // question mark.
      if (!unicode_ && c.glyph >= 128) wch[0] = L'?';
      cchar_t cc;
      setcchar(&cc, wch, attrs, pair, nullptr);
      mvadd_wch(y, x, &cc);
    }
  }
  shown_ = frame;
  refresh();
}

void CursesScreen::Beep() {
  if (open_) beep();
}

// An empty result means a timeout, a closed screen or a key without a mapping; callers cannot tell
// these apart.
std::optional<KeyPress> CursesScreen::ReadKey(int timeoutMs) {
  if (!open_) return std::nullopt;
  timeout(timeoutMs);
  wint_t ch = 0;
  int r = get_wch(&ch);
  if (r == ERR) return std::nullopt;
  // Function keys share their numbers with ordinary characters: KEY_UP is 259, which is also the
  // code point of a letter. Only the return value separates them.
  if (r == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP: return KeyPress::Of(TermKey::Up);
      case KEY_DOWN: return KeyPress::Of(TermKey::Down);
      case KEY_LEFT: return KeyPress::Of(TermKey::Left);
      case KEY_RIGHT: return KeyPress::Of(TermKey::Right);
      case KEY_BTAB: return KeyPress::Of(TermKey::BackTab);
      case KEY_ENTER: return KeyPress::Of(TermKey::Enter);
      case KEY_BACKSPACE: return KeyPress::Of(TermKey::Backspace);
      case KEY_RESIZE: return KeyPress::Of(TermKey::Resize);
      default: return std::nullopt;
    }
  }
  // Raw mode delivers control characters as plain codes, so Ctrl+C is 3 here. Backspace may arrive
  // as 8 or 127 depending on the terminal, and nonl leaves Return as 13.
  switch (ch) {
    case 3: return KeyPress::Of(TermKey::Interrupt);
    case 9: return KeyPress::Of(TermKey::Tab);
    case 10:
    case 13: return KeyPress::Of(TermKey::Enter);
    case 27: return KeyPress::Of(TermKey::Escape);
    case 8:
    case 127: return KeyPress::Of(TermKey::Backspace);
    default: break;
  }
  if (ch < 32) return std::nullopt;
  return KeyPress::Char(static_cast<char32_t>(ch));
}

}  // namespace robo::play
