// The display commands that set state: ruby cells, the automatic waits, speeds and modes, read
// flags, and `texec` ending the wait a text subroutine was called for.

#include "base/cp932.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

#include <functional>

namespace torvane::testing {
namespace {

// One command or a few, and the engine state they must leave. `define` goes into the define block
// and `body` runs from *start; `check` looks at the engine after the script has ended.
struct StateCase {
  const char* name;
  const char* define;
  const char* body;
  std::function<void(const Engine&)> check;
  // Last and with a default, so the cases that start without skip mode can leave it out of their
  // braces.
  bool skipMode = false;  // at the start of the game
};

// GoogleTest finds this by its parameter type and prints the name in messages, where it would
// otherwise dump the object's bytes.
void PrintTo(const StateCase& test, std::ostream* out) { *out << test.name; }

class DisplayCommands : public ::testing::TestWithParam<StateCase> {};

TEST_P(DisplayCommands, SetWhatTheySay) {
  const StateCase& test = GetParam();
  // Skip mode is set in beforeStart, after the reset, so the reset cannot undo it. The lambda may
  // refer to `test` because the whole run takes place inside the constructor.
  TextRun run(test.body,
              {.define = test.define, .beforeStart = [&](Engine& engine) { engine.script.skipMode = test.skipMode; }});
  // An error would stop the script early, and the check would then judge a state the commands had
  // not finished setting.
  ASSERT_EQ(run.error(), "");
  test.check(run.engine());
}

// A width and height of -1 stand for half a cell, the size taken when the command gives none; an
// empty face means that none was named.
void expectRuby(const Engine& engine, int width, int height, const std::string& face) {
  EXPECT_TRUE(engine.text.rubyOn);
  EXPECT_EQ(engine.text.ruby.width, width);
  EXPECT_EQ(engine.text.ruby.height, height);
  EXPECT_EQ(engine.text.ruby.face, face);
}

// Each name also becomes part of the test's name, so it is limited to letters, digits and
// underscores. In the first case the bare `rubyon` must drop the 10,12 set before it. The clickstr
// case doubles a two-byte character eight times to 512 bytes, well past what the list holds.
INSTANTIATE_TEST_SUITE_P(
    Text, DisplayCommands,
    ::testing::Values(
        StateCase{"rubyon_alone_takes_half_cells", "", "rubyon 10,12\nrubyon",
                  [](const Engine& engine) { expectRuby(engine, -1, -1, ""); }},
        StateCase{"rubyon_before_a_separator_takes_half_cells", "", "rubyon : mov %1,1",
                  [](const Engine& engine) {
                    expectRuby(engine, -1, -1, "");
                    // The separator has to end the command without being taken for an argument,
                    // and the statement after it must still run.
                    EXPECT_EQ(engine.variables.getNum(1), 1);
                  }},
        StateCase{"rubyon_with_a_size_has_no_face", "", "rubyon 10,12 ; a comment",
                  [](const Engine& engine) { expectRuby(engine, 10, 12, ""); }},
        StateCase{"rubyon_with_a_face", "", "rubyon 10,12,\"ＭＳ 明朝\"",
                  [](const Engine& engine) { expectRuby(engine, 10, 12, base::sjis("ＭＳ 明朝")); }},
        StateCase{"rubyoff", "", "rubyon\nrubyoff", [](const Engine& engine) { EXPECT_FALSE(engine.text.rubyOn); }},
        StateCase{"clickstr_sets_the_characters_and_the_margin", "clickstr \"。、\",2", "",
                  [](const Engine& engine) {
                    // Kept in Shift-JIS like the script, hence the conversion of the expected
                    // text.
                    EXPECT_EQ(engine.text.clickStr, base::sjis("。、"));
                    EXPECT_EQ(engine.text.pageMarginLines, 2);
                  }},
        // The list has room for 255 bytes: whole characters up to 254.
        StateCase{"clickstr_keeps_what_fits", "mov $1,\"。\"\nfor %1=1 to 8\nadd $1,$1\nnext\nclickstr $1,0", "",
                  [](const Engine& engine) { EXPECT_EQ(engine.text.clickStr.size(), 254u); }},
        StateCase{"settextspeed_sets_the_dialog_range", "settextspeed 5,60", "",
                  [](const Engine& engine) {
                    EXPECT_EQ(engine.text.speedDialogMin, 5);
                    EXPECT_EQ(engine.text.speedDialogMax, 60);
                  }},
        StateCase{"automode_time", "automode_time -30", "",
                  [](const Engine& engine) { EXPECT_EQ(engine.text.autoModeTime, -30); }},
        StateCase{"automode_time2_is_minimum_time_maximum", "automode_time2 100,1500,3000", "",
                  [](const Engine& engine) {
                    EXPECT_EQ(engine.text.autoDialogMin, 100);
                    // The middle argument goes to the same field that automode_time sets; the
                    // outer two are the range of the dialog.
                    EXPECT_EQ(engine.text.autoModeTime, 1500);
                    EXPECT_EQ(engine.text.autoDialogMax, 3000);
                  }},
        StateCase{"automode_offers_the_menu_item", "automode", "",
                  [](const Engine& engine) { EXPECT_TRUE(engine.text.autoModeEnabled); }},
        StateCase{"skipoff_ends_skip_and_auto_mode", "", "skipoff",
                  [](const Engine& engine) {
                    // This case starts in skip mode, so the flag has to be cleared by the command.
                    EXPECT_FALSE(engine.script.skipMode);
                    EXPECT_FALSE(engine.script.autoMode);
                  },
                  true},
        // Skip mode stops at every statement not read before, once read flags are kept.
        StateCase{"unread_text_ends_skip_mode", "kidokuskip", "mov %1,1",
                  [](const Engine& engine) { EXPECT_FALSE(engine.script.skipMode); }, true},
        StateCase{"kidokumode_0_skips_unread_text", "kidokuskip\nkidokumode 0", "mov %1,1",
                  [](const Engine& engine) { EXPECT_TRUE(engine.script.skipMode); }, true},
        StateCase{"without_read_flags_skip_mode_goes_on", "", "mov %1,1",
                  [](const Engine& engine) { EXPECT_TRUE(engine.script.skipMode); }, true},
        StateCase{"statements_are_flagged_as_read", "kidokuskip", "mov %1,1",
                  [](const Engine& engine) {
                    const auto& flags = engine.text.readFlags;
                    // Flags are addressed by a statement's byte offset in the script buffer, so
                    // the statement is looked up by its text.
                    const int offset = static_cast<int>(engine.script.buffer.find("mov %1,1"));
                    ASSERT_GT(flags.size(), static_cast<size_t>(offset / 8));
                    // One bit for each script byte, lowest bit first: offset 19 is bit 3 of byte
                    // 2, mask 8.
                    EXPECT_NE(flags[offset / 8] & (1 << (offset % 8)), 0);
                  }},
        // Every separator passed over is read, after a command as after a display line, and so
        // are a comment's and a label's first bytes; nothing inside a statement is.
        StateCase{"separators_comments_and_labels_are_flagged_as_read", "kidokuskip",
                  "mov %1,1:~ mov %2,2\nあ\n;c\n*here\nmov %3,3",
                  [](const Engine& engine) {
                    const std::string& buffer = engine.script.buffer;
                    const size_t at = buffer.find("mov %1,1");
                    struct Byte {
                      size_t offset;
                      bool read;
                    };
                    // Offsets from the first `mov`, with あ taking two bytes: the colon is 8, the
                    // tilde 9, the space 10 and the second `mov` 11. The line ends are 19, 22, 25
                    // and 31, あ starts at 20, the comment at 23, the label at 26 and the last
                    // `mov` at 32. The unread ones lie inside a statement, a character, the
                    // comment and the label. A change to the script text moves all of these.
                    const Byte bytes[] = {{at + 8, true},  {at + 9, true},  {at + 10, true}, {at + 11, true},
                                          {at + 19, true}, {at + 20, true}, {at + 22, true}, {at + 23, true},
                                          {at + 25, true}, {at + 26, true}, {at + 31, true}, {at + 32, true},
                                          {at + 1, false}, {at + 21, false}, {at + 24, false}, {at + 27, false}};
                    for (const Byte& byte : bytes) {
                      // Names the failing byte by its distance from the first `mov`, as in the
                      // list above.
                      SCOPED_TRACE(byte.offset - at);
                      ASSERT_LT(byte.offset / 8, engine.text.readFlags.size());
                      EXPECT_EQ((engine.text.readFlags[byte.offset / 8] >> (byte.offset % 8) & 1) != 0, byte.read);
                    }
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// `texec` ends the wait the routine was called for: a page wait starts a new page, a click wait
// at the end of a script line breaks the line; a click wait inside a line leaves it open.
struct TexecCase {
  const char* name;
  const char* text;
  int line, column;
  const char* log;  // the page being written
};

void PrintTo(const TexecCase& test, std::ostream* out) { *out << test.name; }

class Texec : public ::testing::TestWithParam<TexecCase> {};

TEST_P(Texec, EndsTheWaitOfTheTextSubroutine) {
  const TexecCase& test = GetParam();
  // The routine stands after `end`, so it is reached through textgosub and not by running on from
  // the text. The window is ten cells wide and four lines high, so these short texts neither wrap
  // nor fill a page by themselves.
  TextRun run(std::string("setwindow 0,0,10,4,26,26,0,2,0,0,0,#999999,0,0,639,479\n") + test.text +
                  "\nend\n*tg\ntexec\nreturn",
              {.define = "textgosub *tg"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().text.line, test.line);
  EXPECT_EQ(run.engine().text.column, test.column);
  // The log tells a new page from a broken line: after a page wait the earlier あ is no longer on
  // the current page, after a line break it is.
  EXPECT_EQ(run.currentLog(), test.log);
}

INSTANTIATE_TEST_SUITE_P(Text, Texec,
                         ::testing::Values(TexecCase{"page_wait_starts_a_new_page", "あ\\い/", 0, 1, "い"},
                                           TexecCase{"click_wait_at_the_line_end_breaks_it", "あ@\nい/", 1, 1, "あ\nい"},
                                           TexecCase{"click_wait_inside_a_line_keeps_it", "あ@い/", 0, 2, "あい"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
