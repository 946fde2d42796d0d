// The text window and display text: line breaking, page state, errors and the window's tint.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace torvane::testing {
namespace {

// A window of three characters a line and four lines, instant text, no shadow.
constexpr const char* kSmallWindow = "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,639,479\n";

struct BreakCase {
  const char* name;
  const char* body;
  const char* log;  // the page's log, UTF-8
  int line;
};

void PrintTo(const BreakCase& test, std::ostream* out) { *out << test.name; }

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, FollowTheWindowAndKinsoku) {
  const BreakCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(std::string(kSmallWindow) + test.body));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error) << run.error->message;
  EXPECT_EQ(base::sjisToUtf8(run.engine->log.current), test.log);
  EXPECT_EQ(run.engine->text.line, test.line);
  EXPECT_EQ(run.engine->text.column, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Text, LineBreaks,
    ::testing::Values(BreakCase{"full_line_breaks_once", "あいう", "あいう\n", 1},
                      BreakCase{"indent_after_wrap_then_end_break", "indent 2\nあいう", "あいう\n　　\n", 2},
                      BreakCase{"opening_bracket_moves_to_next_line", "あい「う", "あい\n「う\n", 2},
                      BreakCase{"full_stop_stays_with_its_predecessor", "あいう。", "あい\nう。\n", 2},
                      BreakCase{"slash_continues_the_line", "あ/\nい", "あい\n", 1},
                      // The base of a ruby group wraps as any text does, inside the group.
                      BreakCase{"ruby_base_breaks_like_other_text", "あい(漢字/かんじ)", "あい(漢\n字/かんじ)\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  const char* body;
  const char* message;  // UTF-8
};

void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

class TextErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TextErrors, AreReported) {
  const ErrorCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body));
  InProcessRun run = runInProcess(game);
  ASSERT_TRUE(run.error);
  EXPECT_EQ(base::sjisToUtf8(run.error->message), test.message);
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextErrors,
    ::testing::Values(
        ErrorCase{"negative_chars", "setwindow 0,0,-1,4,26,26,0,2,0,0,0,#999999,0,0,639,479",
                  "setwindowの縦横文字数指定が間違っています。"},
        ErrorCase{"outside_window", "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,20,20\nあ",
                  "文字がウィンドウからはみ出ました"},
        // A cell must end strictly inside the window's inclusive corners.
        ErrorCase{"cell_reaching_the_right_edge", "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,26,100\nあ",
                  "文字がウィンドウからはみ出ました"},
        ErrorCase{"cell_reaching_the_bottom_edge", "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,100,26\nあ",
                  "文字がウィンドウからはみ出ました"},
        ErrorCase{"cell_left_of_the_window", "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,1,0,100,100\nあ",
                  "文字がウィンドウからはみ出ました"},
        ErrorCase{"text_after_slash", "あ/い", "表示文中の、/の次は改行文字でなければなりません。"},
        ErrorCase{"too_many_lines", "setwindow 0,0,1,2,26,26,0,2,0,0,0,#999999,0,0,639,479\nあいう",
                  "文字が枠をはみ出してしまいました。"},
        ErrorCase{"br_past_the_last_line", "setwindow 0,0,3,2,26,26,0,2,0,0,0,#999999,0,0,639,479\nbr\nbr",
                  "文字が枠をはみ出してしまいました。"},
        ErrorCase{"textmode_off", "textmode 0\nあ", "textmodeが非表示設定なのに文字を書こうとしました。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextWindow, ACellOnePixelInsideTheCornerFits) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,27,27\nあ/"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  EXPECT_EQ(run.engine->text.column, 1);
}

TEST(TextWindow, SetwindowZeroCharsIsAccepted) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("setwindow 0,0,0,4,26,26,0,2,0,0,0,#999999,0,0,639,479"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.engine->text.charsPerLine, 0);
}

// The tint multiplies what lies under the window; the text is blended over it.
TEST(TextWindow, TintHalvesTheBackgroundAndTextIsDrawnOverIt) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("bg #ffffff,1\n"
                                       "setwindow 10,10,3,4,26,26,0,2,0,0,0,#808080,0,0,300,200\n"
                                       "#ff0000あ"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  const graphics::Surface& screen = run.engine->screenSurface;
  const uint8_t* corner = screen.rowFromTop(2) + 2 * 3;
  EXPECT_EQ(corner[0], 128);
  EXPECT_EQ(corner[1], 128);
  EXPECT_EQ(corner[2], 128);
  const uint8_t* outside = screen.rowFromTop(250) + 400 * 3;
  EXPECT_EQ(outside[0], 255);
  // Some pixel of the glyph cell is pure text colour red over the tint.
  bool redFound = false;
  for (int y = 10; y < 36 && !redFound; ++y)
    for (int x = 10; x < 36 && !redFound; ++x) {
      const uint8_t* pixel = screen.rowFromTop(y) + x * 3;
      redFound = pixel[2] == 255 && pixel[1] < 128 && pixel[0] < 128;
    }
  EXPECT_TRUE(redFound);
  // The page's layers remember the glyph for redrawing.
  const auto& coverage = run.engine->text.layers.coverage;
  EXPECT_TRUE(std::any_of(coverage.values.begin(), coverage.values.end(), [](uint8_t a) { return a == 255; }));
}

struct ControlCase {
  const char* name;
  const char* body;
  const char* log;  // the page's log, UTF-8
  int column;
};

void PrintTo(const ControlCase& test, std::ostream* out) { *out << test.name; }

class InlineControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(InlineControls, AreNotDrawn) {
  const ControlCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  EXPECT_EQ(base::sjisToUtf8(run.engine->log.current), test.log);
  EXPECT_EQ(run.engine->text.column, test.column);
}

INSTANTIATE_TEST_SUITE_P(
    Text, InlineControls,
    ::testing::Values(ControlCase{"blanks_are_skipped", "あ \tい/", "あい", 2},
                      ControlCase{"a_full_width_space_is_a_character", "あ　い/", "あ　い", 3},
                      // `!` before any other byte is dropped and the byte read as usual.
                      ControlCase{"a_lone_exclamation_mark_is_dropped", "あ!い!#00ff00う/", "あいう", 3},
                      ControlCase{"underscore_passes_over_a_click_wait", "あ_@い/", "あい", 2},
                      ControlCase{"underscore_passes_over_a_page_wait", "あ_\\い/", "あい", 2},
                      // Half a character ends the line there, also inside a reading.
                      ControlCase{"a_reading_ending_in_half_a_character", "(字/a", "(字/", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CursorCase {
  const char* name;
  const char* body;
  int x, y;
  script::WaitKind kind;
};

void PrintTo(const CursorCase& test, std::ostream* out) { *out << test.name; }

class ClickCursorPlace : public ::testing::TestWithParam<CursorCase> {};

// The cursor of the last wait stays where the wait put it.
TEST_P(ClickCursorPlace, FollowsTheTextOrStaysWhereItWasPut) {
  const CursorCase& test = GetParam();
  GameFolder game;
  game.writeBytes("c.bmp", bmpFile({}));
  game.writeScript("0.txt", gameScript(test.body));
  auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript("wait click 1 1\n"),
                                                               platform::TimeLimit(600000));
  InProcessRun run = runInProcess(game, std::move(platform));
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->waits.cursorX, test.x);
  EXPECT_EQ(run.engine->waits.cursorY, test.y);
  EXPECT_EQ(run.engine->subroutines.lastWaitKind, test.kind);
}

// The default window: the cell after two characters is at (21 + 2 × 26, 16).
INSTANTIATE_TEST_SUITE_P(
    Text, ClickCursorPlace,
    ::testing::Values(
        CursorCase{"click_wait_after_the_last_character", "setcursor 0,\"c.bmp\",5,6\nあい@", 78, 22,
                   script::WaitKind::Click},
        CursorCase{"page_wait_with_its_own_offset", "setcursor 0,\"c.bmp\",5,6\nsetcursor 1,\"c.bmp\",-3,0\nあい\\", 70,
                   16, script::WaitKind::Page},
        // 73 + 2^31 − 1 wraps.
        CursorCase{"a_relative_offset_wraps", "setcursor 0,\"c.bmp\",2147483647,0\nあい@", -2147483576, 16,
                   script::WaitKind::Click},
        CursorCase{"absolute_cursor", "abssetcursor 0,\"c.bmp\",300,400\nあい@", 300, 400, script::WaitKind::Click},
        // Ruby on: the cell, and so the cursor, stands lower by the room for the reading.
        CursorCase{"ruby_room_moves_it_down", "rubyon\nsetcursor 0,\"c.bmp\",0,0\nあ@", 47, 18,
                   script::WaitKind::Click}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits of an inline control wrap to 32 bits as the numbers of script lines do.
TEST(InlineNumbers, LongNumbersWrap) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("!s4294967297あ"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.engine->text.textSpeed, 1);
}

}  // namespace
}  // namespace torvane::testing
