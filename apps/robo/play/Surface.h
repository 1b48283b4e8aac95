#pragma once
// A character grid that a frame of the terminal front end is drawn into, before a
// screen (Screen.h) presents it. One cell holds one code point (every glyph used
// here is one column wide) and a style. Drawing is clipped to the grid; nothing
// here knows about a terminal, so tests read a Surface as plain text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace robo::play {

enum class Colour : std::uint8_t { Default, Red, Green, Yellow, Blue, Magenta, Cyan, White };

struct Style {
  Colour fg = Colour::Default;
  Colour bg = Colour::Default;
  bool bold = false;
  bool reverse = false;
  bool dim = false;
  bool operator==(const Style&) const = default;
};

struct Cell {
  char32_t glyph = U' ';
  Style style;
  bool operator==(const Cell&) const = default;
};

// The glyphs a drawing uses: box lines, bar blocks and markers, in Unicode when
// the terminal shows wide characters, else in ASCII.
struct Glyphs {
  char32_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
  char32_t barFull, barEmpty, shadeLight, shadeMedium, shadeDark;
  char32_t lock, marker, star, heart, coin, focus;

  static const Glyphs& Unicode();
  static const Glyphs& Ascii();
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { Resize(width, height); }

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int width, int height);
  void Clear();

  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  void Set(int x, int y, char32_t glyph, Style style = {});
  // UTF-8 text from (x, y) to the right, clipped; returns the column after it.
  int Put(int x, int y, std::string_view utf8, Style style = {});
  // Like Put, at most `maxColumns` wide (cut with "…" or "~").
  int PutClipped(int x, int y, std::string_view utf8, int maxColumns, Style style = {});
  void Fill(int x, int y, int w, int h, char32_t glyph, Style style = {});
  // A frame with an optional title in its top edge.
  void Box(int x, int y, int w, int h, const Glyphs& g, std::string_view title = {}, Style style = {});
  // A horizontal bar of `width` cells filled to `fraction` (0..1).
  void Bar(int x, int y, int width, float fraction, const Glyphs& g, Style filled = {}, Style empty = {});

  // One row as UTF-8 text without trailing blanks; the whole grid joined by '\n'.
  std::string Row(int y) const;
  std::string Text() const;
  bool Contains(std::string_view utf8) const;

  bool operator==(const Surface&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

// Decodes UTF-8 (an invalid byte becomes U+FFFD) and encodes one code point.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);
// Code points in the text (the columns it takes, since every glyph is one wide).
int Columns(std::string_view utf8);
// The text's words flowed into rows of at most `width` columns (a longer word is
// cut); at least one row.
std::vector<std::string> WrapText(std::string_view utf8, int width);

}  // namespace robo::play
