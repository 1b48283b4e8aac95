/*
 * Implements the character grid and the UTF-8 helpers it draws with. Text is decoded to code
 * points, one per cell, and the text and shape calls write through Set, which does the clipping
 * and filtering. Row and Text go the other way, encoding cells back to UTF-8.
 */
#include "apps/robo/play/Surface.h"

#include <algorithm>
#include <cmath>

namespace robo::play {

const Glyphs& Glyphs::Unicode() {
  // Values follow the field order of Glyphs, here and in Ascii(), so a new field needs a value at
  // the same position in both.
  static const Glyphs g{U'─', U'│', U'┌', U'┐', U'└', U'┘', U'█', U'░', U'░', U'▒', U'▓',
                        U'×', U'▶', U'★', U'♥', U'¢', U'▸'};
  return g;
}

const Glyphs& Glyphs::Ascii() {
  static const Glyphs g{'-', '|', '+', '+', '+', '+', '#', '.', '.', ':', '%', 'x', '>', '*', '+', '$', '>'};
  return g;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. 0 marks a
    // stray continuation byte or an invalid lead.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // Keeps the lead byte's payload; each following byte adds six bits. For C3 A9: 3, then 3 * 64
    // + 0x29 = 233, U+00E9.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      // Skips only the lead byte, so a valid character right after a broken sequence is still
      // decoded.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int Columns(std::string_view utf8) { return static_cast<int>(DecodeUtf8(utf8).size()); }

// Breaks at spaces only and fills rows greedily. At width 5, "ab cdefghi" gives "ab", "cdefg" and
// "hi": the long word closes the current row, is cut into full rows, and its rest starts the next
// one.
std::vector<std::string> WrapText(std::string_view utf8, int width) {
  std::vector<std::string> rows;
  if (width < 1) width = 1;
  std::u32string text = DecodeUtf8(utf8);
  std::u32string row;
  auto flush = [&] {
    std::string out;
    for (char32_t c : row) AppendUtf8(out, c);
    rows.push_back(std::move(out));
    row.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(U' ', i);
    if (end == std::u32string::npos) end = text.size();
    std::u32string word = text.substr(i, end - i);
    while (static_cast<int>(word.size()) > width) {
      if (!row.empty()) flush();
      row = word.substr(0, static_cast<std::size_t>(width));
      flush();
      word.erase(0, static_cast<std::size_t>(width));
    }
    if (!row.empty() && static_cast<int>(row.size() + 1 + word.size()) > width) flush();
    if (!row.empty()) row.push_back(U' ');
    row += word;
    i = end + 1;
  }
  // Empty text still yields one empty row, so callers can count on a row.
  if (!row.empty() || rows.empty()) flush();
  return rows;
}

void Surface::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Resizing discards the old content: each cell starts as a default blank.
  cells_.assign(static_cast<std::size_t>(width_ * height_), Cell{});
}

void Surface::Clear() { std::fill(cells_.begin(), cells_.end(), Cell{}); }

// The one place where glyphs enter the grid after sizing, so the drawing calls may pass
// coordinates off any edge.
void Surface::Set(int x, int y, char32_t glyph, Style style) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Control characters from content would move a terminal's cursor.
  if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) glyph = U' ';
  cells_[static_cast<std::size_t>(y * width_ + x)] = Cell{glyph, style};
}

// The returned column counts clipped characters too, so it can lie beyond the grid.
int Surface::Put(int x, int y, std::string_view utf8, Style style) {
  for (char32_t cp : DecodeUtf8(utf8)) Set(x++, y, cp, style);
  return x;
}

int Surface::PutClipped(int x, int y, std::string_view utf8, int maxColumns, Style style) {
  if (maxColumns <= 0) return x;
  std::u32string text = DecodeUtf8(utf8);
  if (static_cast<int>(text.size()) > maxColumns) {
    text.resize(static_cast<std::size_t>(maxColumns));
    // The mark replaces the last kept character: "abcdef" in 4 columns shows as "abc~".
    text.back() = U'~';
  }
  for (char32_t cp : text) Set(x++, y, cp, style);
  return x;
}

void Surface::Fill(int x, int y, int w, int h, char32_t glyph, Style style) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, glyph, style);
}

void Surface::Box(int x, int y, int w, int h, const Glyphs& g, std::string_view title, Style style) {
  if (w < 2 || h < 2) return;
  // Blanks the whole rectangle first, so a box covers what was drawn beneath it.
  Fill(x, y, w, h, U' ');
  for (int i = x + 1; i < x + w - 1; ++i) {
    Set(i, y, g.horizontal, style);
    Set(i, y + h - 1, g.horizontal, style);
  }
  for (int j = y + 1; j < y + h - 1; ++j) {
    Set(x, j, g.vertical, style);
    Set(x + w - 1, j, g.vertical, style);
  }
  Set(x, y, g.topLeft, style);
  Set(x + w - 1, y, g.topRight, style);
  Set(x, y + h - 1, g.bottomLeft, style);
  Set(x + w - 1, y + h - 1, g.bottomRight, style);
  // The title sits between two blanks. With w = 20 it gets at most 15 columns from x + 2, which
  // puts the closing blank at x + 17 at the latest and leaves an edge cell before the corner.
  if (!title.empty() && w > 4) {
    Style t = style;
    t.bold = true;
    Set(x + 1, y, U' ', style);
    int end = PutClipped(x + 2, y, title, w - 5, t);
    Set(end, y, U' ', style);
  }
}

void Surface::Bar(int x, int y, int width, float fraction, const Glyphs& g, Style filled, Style empty) {
  if (width <= 0) return;
  // Written as a negation so that NaN also becomes 0.
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  // Rounds to the nearest cell, halves up: 0.25 of 10 cells is 2.5, so 3 are filled.
  int full = static_cast<int>(std::lround(fraction * static_cast<float>(width)));
  for (int i = 0; i < width; ++i) Set(x + i, y, i < full ? g.barFull : g.barEmpty, i < full ? filled : empty);
}

std::string Surface::Row(int y) const {
  std::string out;
  if (y < 0 || y >= height_) return out;
  int last = width_ - 1;
  while (last >= 0 && At(last, y).glyph == U' ') --last;
  for (int x = 0; x <= last; ++x) AppendUtf8(out, At(x, y).glyph);
  return out;
}

std::string Surface::Text() const {
  std::string out;
  for (int y = 0; y < height_; ++y) {
    out += Row(y);
    out.push_back('\n');
  }
  return out;
}

// Rows are joined by newlines, so text that continues on the next row does not match as one
// string.
bool Surface::Contains(std::string_view utf8) const { return Text().find(utf8) != std::string::npos; }

}  // namespace robo::play
