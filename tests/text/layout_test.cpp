// Where characters land: vertical writing through the window and single-byte letters.

#include "support/text_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvane::testing {
namespace {

template <NamedCase Case>
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

// Five columns of four cells, 30 pixels apart from (20, 20): column (line) L stands at
// x = 20 + (5 − L − 1) × 30, cell c of it at y = 20 + 30 × c.
constexpr const char* kWindow = "setwindow 20,20,5,4,26,26,4,4,0,0,0,#ffffff,0,0,639,479\n";

struct CellCase {
  const char* name;
  const char* body;
  const char* input;
  bool vertical;
  std::vector<Area> cells;  // every cell that holds a glyph
};

class VerticalWriting : public ::testing::TestWithParam<CellCase> {};

TEST_P(VerticalWriting, PutsTheCellsWhereTheDirectionSays) {
  const CellCase& test = GetParam();
  TextRun run(std::string(kWindow) + test.body, {.input = test.input});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().text.vertical, test.vertical);
  long inCells = 0;
  for (const Area& area : test.cells) {
    const long drawn = run.coverageIn(area);
    EXPECT_GT(drawn, 0) << "nothing in the cell at (" << area.left << ", " << area.top << ")";
    inCells += drawn;
  }
  EXPECT_EQ(run.coverageIn({0, 0, 640, 480}), inCells) << "something was drawn outside the expected cells";
}

constexpr Area at(int x, int y) { return {x, y, 26, 26}; }

INSTANTIATE_TEST_SUITE_P(
    Text, VerticalWriting,
    ::testing::Values(
        CellCase{"at_the_page_start_at_once", "tateyoko 1\nあい/", "", true, {at(140, 20), at(140, 50)}},
        CellCase{"columns_go_right_to_left", "tateyoko 1\nあ\nい/", "", true, {at(140, 20), at(110, 20)}},
        CellCase{"a_column_holds_line_count_cells",
                 "tateyoko 1\nあいうえお/",
                 "",
                 true,
                 {at(140, 20), at(140, 50), at(140, 80), at(140, 110), at(110, 20)}},
        CellCase{"mid_page_nothing_changes", "あ\ntateyoko 1\nい/", "", false, {at(20, 20), at(20, 50)}},
        CellCase{"from_the_next_page", "あ\ntateyoko 1\nい\\う/", "wait click 1 1\n", true, {at(140, 20)}}),
    CaseName());

// The font of a vertical line is the face with one "@" before it, its cell turned.
TEST(VerticalWriting, NamesTheFaceWithOneAtSign) {
  TextRun run(std::string(kWindow) + "tateyoko 1\nあ/");
  ASSERT_EQ(run.error(), "");
  const text::GlyphFontSpec& font = run.engine().glyphs.font();
  EXPECT_EQ(font.face, "@" + run.engine().fonts.defaultTextFace);
  EXPECT_EQ(font.height, 3 * 26);
}

struct LetterCase {
  const char* name;
  const char* body;
  const char* log;
  int column, line;
};

class SingleByteLetters : public ::testing::TestWithParam<LetterCase> {};

// A line that begins with a letter is a command, so the letters come through `puttext`.
// Two letters share a cell; an odd last letter is dropped and the line stays open.
TEST_P(SingleByteLetters, ShareACellTwoByTwo) {
  const LetterCase& test = GetParam();
  TextRun run(std::string(kWindow) + test.body);
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.currentLog(), test.log);
  EXPECT_EQ(run.engine().text.column, test.column);
  EXPECT_EQ(run.engine().text.line, test.line);
}

INSTANTIATE_TEST_SUITE_P(Text, SingleByteLetters,
                         ::testing::Values(LetterCase{"a_pair_is_one_cell", "puttext \"ab\"", "ab\n", 0, 1},
                                           LetterCase{"the_third_is_dropped_without_a_break", "puttext \"abc\"", "ab", 1, 0},
                                           LetterCase{"the_next_line_continues_the_open_one", "puttext \"abc\"\nあ", "abあ\n", 0, 1}),
                         CaseName());

TEST(SingleByteLetters, DrawTheFirstTwoInTheFirstCellOnly) {
  TextRun run(std::string(kWindow) + "puttext \"abc\"");
  ASSERT_EQ(run.error(), "");
  EXPECT_GT(run.coverageIn(at(20, 20)), 0);
  EXPECT_EQ(run.coverageIn({46, 0, 594, 480}), 0);
}

}  // namespace
}  // namespace torvane::testing
