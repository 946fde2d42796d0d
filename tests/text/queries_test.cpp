// The commands that ask about the text (cursor, next line, page text, modes) with their argument
// errors, and the colours text is drawn in: `#rrggbb`, `&n` with `setcolor`, links.

#include "graphics/mul_table.h"
#include "support/script_cases.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs short scripts through the engine and compares what they leave behind with worked-out
// values: variables, error messages, link records, and the colour and coverage of pixels in the
// text layer. Table-driven suites take their cases from structs whose name labels the case in test
// output. Query commands go through expectOutcome, while the mode, colour and link tests build a
// TextRun and inspect its engine afterwards. Those tests assert an empty error first, since the
// state of a script that stopped early would say nothing about the command under test.
template <NamedCase Case>
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

class TextQueries : public ::testing::TestWithParam<ScriptCase> {};

// The expected string is either a dump of variables or a whole error message. A variable holding 0
// is missing from the dump, so the isskip case sets %1 to 5 first: its absence proves that 0 was
// written. In the ispage case %2 adds up the kinds (0 + 1 = 1), %3 counts the calls (2), and %9
// shows that the script went on after the second wait.
TEST_P(TextQueries, AnswerOrReportTheirArguments) { expectOutcome(GetParam()); }

// The default window: cells 26 wide from (21, 16), lines 28 apart, 23 characters a line.
INSTANTIATE_TEST_SUITE_P(
    Text, TextQueries,
    ::testing::Values(
        ScriptCase{"getnextline_is_one_line_down", "", "あい/\ngetnextline %1,%2", "%1=21\n%2=44\n"},
        ScriptCase{"getnextline_counts_the_lines_written", "", "あ\nい\ngetnextline %1,%2", "%1=21\n%2=100\n"},
        ScriptCase{"getnextline_wants_a_numeric_first_variable", "", "getnextline $1,%2",
                   "構文エラー: getnextlineの第１，２引数は数字変数です。"},
        ScriptCase{"getnextline_wants_a_numeric_second_variable", "", "getnextline %1,$2",
                   "構文エラー: getnextlineの第１，２引数は数字変数です。"},
        ScriptCase{"getcursorpos_horizontal", "", "あい/\ngetcursorpos %1,%2", "%1=73\n%2=16\n"},
        ScriptCase{"getcursorpos_leaves_out_the_ruby_room", "", "rubyon\nあい/\ngetcursorpos %1,%2", "%1=73\n%2=16\n"},
        // Vertical: x = 21 + (23 − line − 1) × 26, y = 16 + 28 × column.
        ScriptCase{"getcursorpos_vertical", "", "tateyoko 1\nあい/\ngetcursorpos %1,%2", "%1=593\n%2=72\n"},
        ScriptCase{"getcursorpos_vertical_second_column", "", "tateyoko 1\nあ\nい/\ngetcursorpos %1,%2",
                   "%1=567\n%2=44\n"},
        ScriptCase{"getcursorpos_wants_numeric_variables", "", "getcursorpos %1,$2",
                   "構文エラー: getcurposの第１，２引数は数字変数です。"},
        ScriptCase{"gettext_drops_the_line_feeds", "", "あい\nうえ\ngettext $1", "$1=あいうえ\n"},
        ScriptCase{"getlog_keeps_them", "", "あい\nうえ\ngetlog $1,0", "$1=あい\\nうえ\\n\n"},
        ScriptCase{"gettext_reads_only_the_page_being_written", "", "あい\ntextclear\nう/\ngettext $1\ngetlog $2,1",
                   "$1=う\n$2=あい\\n\n"},
        ScriptCase{"gettext_wants_a_string_variable", "", "gettext %1", "構文エラー: gettextの引数は文字変数です。"},
        ScriptCase{"isskip_is_0_while_reading", "", "mov %1,5\nisskip %1\nmov %2,1", "%2=1\n"},
        ScriptCase{"isskip_wants_a_numeric_variable", "", "isskip $1", "構文エラー: isskipの引数は数字変数です。"},
        // The text subroutine is called at `@` (kind 0) and at `\` (kind 1).
        ScriptCase{"ispage_tells_the_kind_of_wait", "textgosub *tg",
                   "あ@い\\う\nmov %9,1\nend\n*tg\nispage %1\nadd %2,%1\nadd %3,1\ntexec\nreturn",
                   "%1=1\n%2=1\n%3=2\n%9=1\n"},
        ScriptCase{"ispage_wants_a_numeric_variable", "", "ispage $1", "構文エラー: ispageの引数は数字変数です。"},
        ScriptCase{"setcolor_above_255", "", "setcolor 256,#ff0000", "エラー: setcolorの番号は0-255です"},
        ScriptCase{"setcolor_below_0", "", "setcolor -1,#ff0000", "エラー: setcolorの番号は0-255です"}),
    CaseName());

// The case with both flags false is not listed here; isskip_is_0_while_reading covers it above.
struct ModeCase {
  const char* name;
  bool skipMode, autoMode;
  int expected;
};

class Isskip : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Isskip, TellsTheMode) {
  const ModeCase& test = GetParam();
  // The flags are set through beforeStart because they must be in place when isskip runs. %1
  // starts at 9, which no case expects, so a command that stored nothing would fail the test.
  TextRun run("mov %1,9\nisskip %1", {.beforeStart = [&](Engine& engine) {
                engine.script.skipMode = test.skipMode;
                engine.script.autoMode = test.autoMode;
              }});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), test.expected);
}

// With both flags set the answer is 2, so auto mode takes precedence over skip mode.
INSTANTIATE_TEST_SUITE_P(Text, Isskip,
                         ::testing::Values(ModeCase{"skip_mode", true, false, 1}, ModeCase{"auto_mode", false, true, 2},
                                           ModeCase{"auto_before_skip", true, true, 2}),
                         CaseName());

// Cell k of the first line of the default window.
constexpr Area cell(int k, int line = 0) { return {21 + 26 * k, 16 + 28 * line, 26, 26}; }

// Every covered pixel of the area holds the colour times its coverage in the text layer.
::testing::AssertionResult drawnIn(const TextRun& run, const Area& area, Rgb colour) {
  using graphics::kMulTable;
  // Counted so that an empty area fails; otherwise a character that was never drawn would pass for
  // any colour.
  int covered = 0;
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x) {
      const uint8_t a = run.coverage(x, y);
      // Pixels the glyph does not touch are skipped, as only covered ones carry the text colour.
      if (a == 0) continue;
      ++covered;
      // Glyph edges are partly covered, so each channel is scaled by the coverage before
      // comparing. The comparison is exact and therefore takes its rounding from the table.
      const Rgb want{kMulTable[colour.red][a], kMulTable[colour.green][a], kMulTable[colour.blue][a]};
      if (!(run.layerColour(x, y) == want))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") holds " << describe(run.layerColour(x, y))
                                             << " instead of " << describe(want);
    }
  if (covered == 0) return ::testing::AssertionFailure() << "nothing drawn there";
  return ::testing::AssertionSuccess();
}

// Two areas are checked per case, so that a colour change is seen to affect the right character
// and leave the other alone.
struct ColourCase {
  const char* name;
  const char* define;
  const char* body;
  Area first;
  Rgb firstColour;
  Area second;
  Rgb secondColour;
};

class TextColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TextColours, DrawEachCellInItsColour) {
  const ColourCase& test = GetParam();
  TextRun run(test.body, {.define = test.define});
  ASSERT_EQ(run.error(), "");
  // Both checks are EXPECT, so a wrong first cell does not hide the result for the second.
  EXPECT_TRUE(drawnIn(run, test.first, test.firstColour));
  EXPECT_TRUE(drawnIn(run, test.second, test.secondColour));
}

constexpr Rgb kWhite{255, 255, 255};

// cell(1) is the second character of the first line, at (47, 16), while cell(0, 1) is the first
// character of the second line, at (21, 44). In link_in_the_link_colour the script sets red before
// the link: あ is drawn green by linkcolor, and い returns to red once the link is closed.
INSTANTIATE_TEST_SUITE_P(
    Text, TextColours,
    ::testing::Values(
        ColourCase{"white_at_first_then_rrggbb", "", "あ#00ff00い/", cell(0), kWhite, cell(1), {0, 255, 0}},
        ColourCase{"colour_table_entry", "", "setcolor 7,#0000ff\nあ&7い/", cell(0), kWhite, cell(1), {0, 0, 255}},
        ColourCase{"colour_lasts_into_later_lines", "", "#00ff00あ\nい/", cell(0), {0, 255, 0}, cell(0, 1), {0, 255, 0}},
        ColourCase{"link_in_the_link_colour", "linkcolor 0,255,0", "#ff0000<3あ>い/", cell(0), {0, 255, 0}, cell(1),
                   {255, 0, 0}},
        ColourCase{"default_link_colour", "", "<1あ>い/", cell(0), {255, 255, 64}, cell(1), kWhite},
        // A colour set inside a link is the text colour after it.
        ColourCase{"colour_changed_inside_a_link", "", "<1#0000ffあ>い/", cell(0), {255, 255, 64}, cell(1),
                   {0, 0, 255}}),
    CaseName());

TEST(TextLinks, RecordNumberStartAndEnd) {
  TextRun run("<5あい>う<6え>/");
  ASSERT_EQ(run.error(), "");
  const auto& links = run.engine().text.links;
  // Fatal on a mismatch, because the elements are indexed below.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].number, 5);
  EXPECT_EQ(links[0].startX, 21);
  EXPECT_EQ(links[0].startY, 16);
  // The end is the x just after the last character: あい fills cells 0 and 1, giving 73. う takes
  // cell 2 outside any link, so the second link runs from 99 to 125.
  EXPECT_EQ(links[0].endX, 21 + 2 * 26);
  EXPECT_EQ(links[1].number, 6);
  EXPECT_EQ(links[1].startX, 21 + 3 * 26);
  EXPECT_EQ(links[1].endX, 21 + 4 * 26);
  // The log keeps neither the brackets nor the link numbers, and the closing `/` leaves the line
  // open, so no line feed follows.
  EXPECT_EQ(run.currentLog(), "あいうえ");
}

// The second `>` has no link to close: it adds no record and does not appear in the log.
TEST(TextLinks, GoOnOverDisplayLinesAndAStrayEndIsNoCharacter) {
  TextRun run("<7あ\nい>う>え/");
  ASSERT_EQ(run.error(), "");
  const auto& links = run.engine().text.links;
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].number, 7);
  EXPECT_EQ(links[0].startY, 16);
  EXPECT_EQ(links[0].endX, 21 + 26);  // after い, on the second line
  EXPECT_FALSE(run.engine().text.openLink);
  EXPECT_EQ(run.currentLog(), "あ\nいうえ");
}

// One link more than the limit is written. The last one is dropped without a script error, and
// links with no text inside count towards the limit too.
TEST(TextLinks, ThePageRecordsAtMost712) {
  TextRun run("for %1 = 1 to 713\n<1>\nnext");
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().text.links.size(), 712u);
}

}  // namespace
}  // namespace torvane::testing
