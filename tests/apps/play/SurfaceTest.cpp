/*
 * Draws into small character grids and compares them row by row as text. Row and Text drop
 * trailing blanks, so expected strings end at the last visible glyph.
 */
#include "apps/robo/play/Surface.h"

#include <gtest/gtest.h>

#include <limits>

namespace robo::play {
namespace {

TEST(Surface, TextIsClippedToTheGridAndReadBack) {
  Surface s(10, 2);
  s.Put(7, 0, "Coins");
  // Starting at column -2 loses "xy", and "Start" lands in column 0.
  s.Put(-2, 1, "xyStart");
  EXPECT_EQ(s.Row(0), "       Coi");
  EXPECT_EQ(s.Row(1), "Start");
  EXPECT_EQ(s.Text(), "       Coi\nStart\n");
}

TEST(Surface, WideGlyphsAreOneCellAndBrokenUtf8IsReplaced) {
  Surface s(8, 1);
  // Five cells from nine bytes: block, star, replacement mark, o, k. The byte 0xFF cannot occur in
  // valid UTF-8.
  int end = s.Put(0, 0, "\xE2\x96\x88\xE2\x98\x85\xFFok");
  EXPECT_EQ(end, 5);
  EXPECT_EQ(s.At(0, 0).glyph, U'█');
  EXPECT_EQ(s.At(1, 0).glyph, U'★');
  EXPECT_EQ(s.At(2, 0).glyph, U'\uFFFD');
  EXPECT_EQ(s.Row(0), "█★\xEF\xBF\xBDok");
}

TEST(Surface, ControlCharactersFromContentNeverReachTheTerminal) {
  Surface s(12, 1);
  s.Put(0, 0, "a\x1b[2Jb\tc");
  for (int x = 0; x < s.width(); ++x) EXPECT_GE(s.At(x, 0).glyph, U' ') << x;
  EXPECT_EQ(s.Row(0), "a [2Jb c");
}

TEST(Surface, ClippedTextEndsWithAMark) {
  Surface s(20, 1);
  // The mark counts towards the width: five letters and "~" make six.
  s.PutClipped(0, 0, "Level Complete", 6);
  EXPECT_EQ(s.Row(0), "Level~");
}

TEST(Surface, BarsFillToTheRoundedFraction) {
  struct Case {
    float fraction;
    const char* row;
  };
  // 0.19 of 5 cells is 0.95, drawn as one; 0.5 gives 2.5, drawn as three. Fractions outside 0 to 1
  // are clamped.
  for (const Case& c : {Case{0.0f, "....."}, Case{0.5f, "###.."}, Case{1.0f, "#####"}, Case{2.0f, "#####"},
                        Case{-1.0f, "....."}, Case{0.19f, "#...."}}) {
    Surface s(5, 1);
    s.Bar(0, 0, 5, c.fraction, Glyphs::Ascii());
    EXPECT_EQ(s.Row(0), c.row) << c.fraction;
  }
  Surface nan(3, 1);
  nan.Bar(0, 0, 3, std::numeric_limits<float>::quiet_NaN(), Glyphs::Ascii());
  EXPECT_EQ(nan.Row(0), "...");
}

TEST(Surface, BoxCarriesItsTitle) {
  Surface s(16, 3);
  s.Box(0, 0, 16, 3, Glyphs::Ascii(), "Pause");
  EXPECT_EQ(s.Row(0), "+ Pause -------+");
  EXPECT_EQ(s.Row(1), "|              |");
  EXPECT_EQ(s.Row(2), "+--------------+");
}

}  // namespace
}  // namespace robo::play

namespace robo::play {
namespace {

TEST(WrapText, FlowsWordsIntoRowsAndCutsLongWords) {
  EXPECT_EQ(WrapText("Leave the game now?", 9), (std::vector<std::string>{"Leave the", "game now?"}));
  EXPECT_EQ(WrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Empty text still takes one row.
  EXPECT_EQ(WrapText("", 5), (std::vector<std::string>{""}));
  // Width counts characters, not bytes; each star has three bytes.
  EXPECT_EQ(WrapText("★★★ ok", 3), (std::vector<std::string>{"★★★", "ok"}));
}

}  // namespace
}  // namespace robo::play
