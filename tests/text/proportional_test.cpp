// Proportional text with word wrap: where each word starts and where lines break, checked at
// the pixels, with the widths taken from the font the text is drawn with.

#include "support/text_runs.h"
#include "text/proportional_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace torvane::testing {
namespace {

// Lines of 20 average characters (12 pixels each: 240 pixels) from (20, 20), 32 pixels apart.
constexpr int kLeft = 20, kTop = 20, kLineWidth = 240, kLinePitch = 32, kCell = 24;
// 20 columns and 4 lines of 24-pixel cells, with 8 pixels between lines: 24 + 8 = 32 is
// kLinePitch. The speed after that is 0, so text is instant. The constants above repeat these
// numbers and must change with them.
constexpr const char* kWindow = "setwindow 20,20,20,4,24,24,0,8,0,1,1,#000000,0,0,639,479\n";

// Pen advances of the font, in 1/64 pixels, and how many n fit on a line.
struct Measures {
  int64_t n = 0;
  int64_t space = 0;
  int fitting = 0;
  // Any character other than n gets the advance of a space, so ask only for these two.
  int64_t of(char32_t character) const { return character == U'n' ? n : space; }
};

// Runs a one-letter script with the given definitions, so the advances come from the font those
// definitions select. A test must pass the same definitions it draws with.
Measures measure(const std::string& define) {
  TextRun run(std::string(kWindow) + "`n\n", {.define = define, .utf8 = true});
  Measures measures;
  measures.n = run.engine().glyphs.advance(0, U'n');
  measures.space = run.engine().glyphs.advance(0, U' ');
  // The line width is scaled to 1/64 pixels, and the division rounds down: with an n of 832 (13
  // pixels), 15360 / 832 gives 18, and a 19th n would cross the edge.
  measures.fitting = static_cast<int>(int64_t{kLineWidth} * 64 / measures.n);
  return measures;
}

// The count must not be negative: the cast would turn it into a huge length.
std::string ns(int count) { return std::string(static_cast<size_t>(count), 'n'); }

// Rounds to the nearest pixel for pens of zero or more: 95 gives 1, 96 gives 2. Add up advances
// before calling it, so that rounding errors do not add up instead.
int pixels(int64_t pen) { return static_cast<int>((pen + 32) / 64); }

// The line counts from 0; x is a screen position that already includes kLeft.
struct WordStart {
  int line;
  int x;
  bool afterGlyph = false;  // right after a drawn glyph, whose ink may reach the pen
};

// Text and expected positions are functions because the font's widths are known only once a test
// has run the engine. The body leaves out the final `@`, which the test appends.
struct LayoutCase {
  const char* name;
  std::function<std::string(const Measures&)> body;
  std::function<std::vector<WordStart>(const Measures&)> starts;
  int lines;  // lines that hold ink
};

// GoogleTest finds this overload through the namespace of LayoutCase and prints the case name when
// a test fails.
void PrintTo(const LayoutCase& test, std::ostream* out) { *out << test.name; }

// The plain tests below can share this name: the parameterised ones are registered as
// Text/WordWrap.
class WordWrap : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WordWrap, StartsEachWordWhereTheLayoutPutsIt) {
  const LayoutCase& test = GetParam();
  const Measures measures = measure("wordwrap\n");
  ASSERT_GT(measures.n, 0);
  // The `@` ends the text in a click wait, which the input script answers.
  TextRun run(std::string(kWindow) + test.body(measures) + "@\n",
              {.define = "wordwrap\n", .input = "wait click 1 1\n", .utf8 = true});
  ASSERT_EQ(run.error(), "");
  for (const WordStart& start : test.starts(measures)) {
    // From half a space before the pen: the glyph's ink begins at the pen or just after it.
    const int top = kTop + start.line * kLinePitch;
    // Starting early lets ink that comes too soon be noticed. After a glyph the search starts at
    // the pen itself, or the neighbour's ink would be found instead.
    const int from = start.afterGlyph ? start.x : start.x - pixels(measures.space) / 2;
    // The third value is a width, so subtracting `from` keeps the right edge one n past the pen in
    // both cases.
    const auto [x, y] = run.firstCovered({from, top, start.x + pixels(measures.n) - from, kCell});
    EXPECT_GE(x, start.x - 1) << "line " << start.line << ", pen " << start.x;
    EXPECT_LE(x, start.x + 4) << "line " << start.line << ", pen " << start.x;
  }
  // Goes through all four lines of the window, so a break too many fails as surely as a missing
  // one.
  for (int line = 0; line < 4; ++line) {
    const long ink = run.coverageIn({0, kTop + line * kLinePitch, 640, kCell});
    if (line < test.lines) EXPECT_GT(ink, 0) << "line " << line << " is empty";
    else EXPECT_EQ(ink, 0) << "line " << line << " holds ink";
  }
  // Two pixels of leeway: the strip runs from x = 262 to the right edge of the screen, over its
  // full height.
  EXPECT_EQ(run.coverageIn({kLeft + kLineWidth + 2, 0, 640 - kLeft - kLineWidth - 2, 480}), 0)
      << "ink beyond the end of the lines";
}

INSTANTIATE_TEST_SUITE_P(
    Text, WordWrap,
    ::testing::Values(
        LayoutCase{"short_words_stand_a_space_apart",
                   [](const Measures&) { return "`nn nn nn"; },
                   [](const Measures& m) {
                     return std::vector<WordStart>{{0, kLeft},
                                                   {0, kLeft + pixels(2 * m.n + m.space)},
                                                   {0, kLeft + pixels(4 * m.n + 2 * m.space)}};
                   },
                   1},
        LayoutCase{"a_word_that_just_fits_stays",
                   [](const Measures& m) { return "`" + ns(m.fitting); },
                   [](const Measures&) { return std::vector<WordStart>{{0, kLeft}}; },
                   1},
        LayoutCase{"a_word_that_does_not_fit_goes_to_the_next_line_whole",
                   [](const Measures& m) { return "`nn " + ns(m.fitting - 1); },
                   [](const Measures&) { return std::vector<WordStart>{{0, kLeft}, {1, kLeft}}; },
                   2},
        LayoutCase{"a_word_longer_than_the_line_breaks_at_the_edge",
                   [](const Measures& m) { return "`" + ns(m.fitting + 3); },
                   [](const Measures&) { return std::vector<WordStart>{{0, kLeft}, {1, kLeft}}; },
                   2},
        LayoutCase{"the_space_at_a_break_is_not_carried_over",
                   [](const Measures& m) { return "`" + ns(m.fitting) + " nn nn"; },
                   [](const Measures& m) {
                     return std::vector<WordStart>{{1, kLeft}, {1, kLeft + pixels(2 * m.n + m.space)}};
                   },
                   2},
        LayoutCase{"colours_and_waits_inside_a_word_take_no_width",
                   [](const Measures& m) { return "`nn " + ns(m.fitting - 4) + "#ff0000n!w10n!sdn&1n_"; },
                   [](const Measures&) { return std::vector<WordStart>{{0, kLeft}, {1, kLeft}}; },
                   2},
        LayoutCase{"full_width_characters_keep_their_cell_between_words",
                   [](const Measures&) { return "`nn あい nn"; },
                   [](const Measures& m) {
                     // The first kana follows two n and a space. From there each kana takes a
                     // whole 24-pixel cell, whatever the advance of n.
                     const int japanese = kLeft + pixels(2 * m.n + m.space);
                     return std::vector<WordStart>{
                         {0, kLeft},
                         {0, japanese},
                         {0, japanese + kCell, true},
                         {0, japanese + 2 * kCell + pixels(m.space)}};
                   },
                   1},
        LayoutCase{"japanese_breaks_between_any_two_characters",
                   [](const Measures&) { return "`あいうえおかきくけこさし"; },
                   [](const Measures&) { return std::vector<WordStart>{{0, kLeft}, {1, kLeft}}; },
                   2}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The bracket would fit exactly, as 10 × 24 = 240, so only the rule about opening brackets can
// move it down.
TEST(WordWrap, KeepsAnOpeningBracketWithWhatFollows) {
  // Nine characters and the bracket fill the line: the bracket goes down with its follower.
  TextRun run(std::string(kWindow) + "`あいうえおかきくけ「こ」@\n",
              {.define = "wordwrap\n", .input = "wait click 1 1\n", .utf8 = true});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.coverageIn({kLeft + 9 * kCell, kTop, kCell, kCell}), 0) << "the bracket ended the first line";
  EXPECT_GT(run.coverageIn({kLeft, kTop + kLinePitch, kCell, kCell}), 0);
}

// The long word has to wrap, since 2 + (fitting − 1) is already one n too many. The log keeps the
// space before the break, though it is not carried to the new line.
TEST(WordWrap, LogsTheSpacesAndTheBreaksItMade) {
  const Measures measures = measure("wordwrap\n");
  TextRun run(std::string(kWindow) + "`nn " + ns(measures.fitting - 1) + " n@\n",
              {.define = "wordwrap\n", .input = "wait click 1 1\n", .utf8 = true});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.currentLog(), "nn \n" + ns(measures.fitting - 1) + " n\n");
}

TEST(WordWrap, DrawsLettersTheFaceLacksFromAnotherFace) {
  // The Japanese face has no Hangul and no ő: both come from a fallback face, in their place.
  TextRun run(std::string(kWindow) + "`한 ő Жж@\n",
              {.define = "wordwrap \"ja\"\n", .input = "wait click 1 1\n", .utf8 = true});
  ASSERT_EQ(run.error(), "");
  EXPECT_GT(run.coverageIn({kLeft, kTop, kCell, kCell}), 200) << "the Hangul syllable is missing";
  // Taken from this run and not from measure(\"wordwrap\\n\"), because the definition here names
  // another face.
  const int64_t space = run.engine().glyphs.advance(0, U' ');
  // The Hangul syllable takes a full cell, then comes one space. The Cyrillic letters after it are
  // not checked at the pixels.
  const int accented = kLeft + kCell + pixels(space);
  EXPECT_GT(run.coverageIn({accented, kTop, 10, kCell}), 100) << "the accented letter is missing";
  // The double acute stands above the body of the o.
  EXPECT_GT(run.coverageIn({accented, kTop, 12, 6}), 0);
}

TEST(WordWrap, RefusesVerticalWriting) {
  TextRun run(std::string(kWindow) + "tateyoko 1\n`nn@\n", {.define = "wordwrap\n", .utf8 = true});
  // Looks only for the command's name, so the rest of the message may be reworded.
  EXPECT_NE(run.error().find("wordwrap"), std::string::npos) << run.error();
}

}  // namespace
}  // namespace torvane::testing
