// textfield: the edit rules of the box, and the command driven by headless keys and typing.

#include "base/cp932.h"
#include "platform/headless/input_script.h"
#include "platform/message.h"
#include "support/in_process.h"
#include "support/script_cases.h"
#include "text/text_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <variant>
#include <vector>

namespace torvane::testing {
namespace {

namespace key = platform::key;
using text::FieldOutcome;
using text::TextFieldEdit;

// A step of editing: a key pressed, or text typed (UTF-8, one character message per character).
using EditStep = std::variant<int, const char*>;

// One editing session without a window or script: the start text, the steps applied in order, and
// the text, caret and outcome expected afterwards.
struct EditCase {
  const char* name;
  const char* start;  // UTF-8
  std::vector<EditStep> steps;
  const char* text;   // UTF-8
  // A full-width character counts two and a half-width one counts one, so the end of いb is 3.
  size_t caretBytes;  // in Shift-JIS bytes
  // The result of the last key pressed. Typed text does not change it, so a row without keys
  // expects Editing.
  FieldOutcome last;
};

void PrintTo(const EditCase& test, std::ostream* out) { *out << test.name; }

class FieldEditing : public ::testing::TestWithParam<EditCase> {};

// Drives TextFieldEdit directly. The loop does not stop at a confirming key, so a row that tests
// confirmation puts that key last.
TEST_P(FieldEditing, FollowsTheKeys) {
  const EditCase& test = GetParam();
  TextFieldEdit edit(base::utf8ToSjis(test.start));
  FieldOutcome outcome = FieldOutcome::Editing;
  for (const EditStep& step : test.steps) {
    if (const int* virtualKey = std::get_if<int>(&step)) {
      // Each key replaces the earlier outcome: with two Escapes the first gives Editing as it
      // empties the field, and the second gives Confirmed.
      outcome = edit.keyDown(*virtualKey);
      continue;
    }
    // Typing takes the route of character messages, not key presses. That is how a row can send a
    // tab or escape character as text and expect it to be ignored, where the key of the same name
    // would act.
    platform::MessageQueue typed;
    platform::pushTypedCharacters(base::utf8ToSjis(std::get<const char*>(step)), typed);
    for (const platform::Message& message : typed) edit.typed(message.character);
  }
  // The edit holds Shift-JIS, so its text is converted back for comparison and readable failure
  // messages, while the caret stays in bytes.
  EXPECT_EQ(base::sjisToUtf8(edit.text()), test.text);
  EXPECT_EQ(edit.caret(), test.caretBytes);
  EXPECT_EQ(outcome, test.last);
}

// Caret example: あい starts with the caret at 4, Left moves it a whole character to 2, and
// inserting う leaves it at 4. In the Home, Delete, End row, Delete takes both bytes of あ, and End
// then stands at 3.
INSTANTIATE_TEST_SUITE_P(
    TextField, FieldEditing,
    ::testing::Values(
        EditCase{"caret_starts_after_the_text", "太郎", {}, "太郎", 4, FieldOutcome::Editing},
        EditCase{"typing_appends", "太", {"郎a"}, "太郎a", 5, FieldOutcome::Editing},
        EditCase{"backspace_removes_a_whole_character", "aあ", {key::Back}, "a", 1, FieldOutcome::Editing},
        // 0x5C as the trail byte of ソ must not be taken for a character of its own.
        EditCase{"backspace_after_a_trail_byte_that_looks_single", "ソa", {key::Back, key::Back}, "", 0,
                 FieldOutcome::Editing},
        EditCase{"left_then_typing_inserts", "あい", {key::Left, "う"}, "あうい", 4, FieldOutcome::Editing},
        EditCase{"home_delete_end", "あいb", {key::Home, key::Delete, key::End}, "いb", 3, FieldOutcome::Editing},
        EditCase{"control_characters_do_not_type", "", {"\t\r\x1b\x08x"}, "x", 1, FieldOutcome::Editing},
        EditCase{"escape_empties_a_filled_field", "名前", {key::Escape}, "", 0, FieldOutcome::Editing},
        EditCase{"escape_on_an_empty_field_confirms", "名前", {key::Escape, key::Escape}, "", 0,
                 FieldOutcome::Confirmed},
        EditCase{"return_confirms", "a", {key::Return}, "a", 1, FieldOutcome::Confirmed},
        EditCase{"tab_confirms_as_tab", "a", {key::Tab}, "a", 1, FieldOutcome::ConfirmedByTab},
        EditCase{"moving_stops_at_the_ends", "a", {key::Right, key::Left, key::Left}, "a", 0,
                 FieldOutcome::Editing}));

// %2 carries getret's value after the field: 1 when Tab confirmed it.
constexpr const char* kField = "mov $1,\"初期\"\ntextfield $1,100,200,299,229,12,24,%1\ngetret %2\n";

// Runs the `textfield` command inside a whole script, with headless input in place of the player,
// and compares the variables or the error message at the end.
class FieldCommand : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(FieldCommand, StoresWhatThePlayerConfirmed) { expectOutcome(GetParam()); }

// A `wait type` line is enough to get the field confirmed, so the Tab row uses `wait char` and
// leaves confirming to the key. In the full-width row ab is refused and the field stays open;
// Escape then clears it, and ＡＢ is accepted.
INSTANTIATE_TEST_SUITE_P(
    TextField, FieldCommand,
    ::testing::Values(
        ScriptCase{"typed_text_goes_after_the_start_text", "", kField, "$1=初期山田\n", "wait type 山田\n"},
        ScriptCase{"escape_then_typing_replaces", "", kField, "$1=花子\n", "wait key Escape\nwait type 花子\n"},
        ScriptCase{"tab_confirms_with_result_one", "", kField, "%2=1\n$1=初期x\n", "wait char x\nwait key Tab\n"},
        ScriptCase{"escape_twice_leaves_it_empty", "", kField, "", "wait key Escape\nwait key Escape\n"},
        ScriptCase{"full_width_only_refuses_half_width_and_waits_on", "",
                   "mov %1,1\nmov $1,\"\"\ntextfield $1,0,0,199,29,12,24,%1", "%1=1\n$1=ＡＢ\n",
                   "wait type ab\nwait key Escape\nwait type ＡＢ\n"},
        ScriptCase{"a_number_variable_is_refused", "", "textfield %1,0,0,99,29,12,24,0",
                   "エラー: textfield命令の第一引数は文字列変数です"},
        // Boxes and fonts at the ends of the number range are cut to the screen, never wrapped.
        ScriptCase{"a_box_reaching_past_the_smallest_number", "", "textfield $1,-2147483648,0,100,100,12,24,0",
                   "$1=xあ\n", "wait type xあ\n"},
        ScriptCase{"a_box_from_the_largest_to_the_smallest_corner", "",
                   "textfield $1,2147483647,2147483647,-2147483648,-2147483648,12,24,0", "$1=x\n", "wait type x\n"},
        ScriptCase{"the_largest_font", "", "mov $1,\"ab\"\ntextfield $1,0,0,99,29,2147483647,2147483647,0",
                   "$1=abあい\n", "wait type あい\n"}),
    CaseName{});

// Covers the length limit of the stored string, measured by the script itself with `len`.
TEST(TextField, ConfirmedTextIsCutBeforeACharacterThatWouldNotFit) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("textfield $1,0,0,99,29,12,24,0\nlen %3,$1"));
  // 127 full-width characters and one more half: 255 bytes would split the last character.
  std::string typed = "a";
  // With the leading a this makes 1 + 128 × 2 = 257 bytes. The expected 255 is 1 + 127 × 2, so the
  // last あ is dropped whole. The single-byte start is what lets whole characters end exactly on an
  // odd length.
  for (int i = 0; i < 128; ++i) typed += "あ";
  RunResult result = runHeadless(game, {.input = "wait type " + typed + "\n"});
  // Checked first, so that a failed run shows its error output instead of a puzzling missing
  // variable.
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.dump()["%3"], "255");
}

// The box is drawn over the picture while the player types. Afterwards both the engine's screen
// surface and the contents shown in the window must be free of it.
TEST(TextField, LeavesTheScreenAsItWasAndTheWindowShowingIt) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("bg #336699,1\ntextfield $1,40,40,239,69,12,24,0"));
  // Run in process, because the test needs the surfaces of the engine after the script has ended,
  // not just its variables.
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait type テスト\n"), platform::TimeLimit()));
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(base::sjisToUtf8(run.engine->variables.getStr(1)), "テスト");
  const graphics::Surface& screen = run.engine->screenSurface;
  const graphics::Surface& shown = run.engine->graphics.windowContents;
  // Equal sizes are required before memcmp, which reads the same number of bytes from both
  // buffers.
  ASSERT_EQ(shown.pixels.size(), screen.pixels.size());
  EXPECT_EQ(std::memcmp(shown.pixels.data(), screen.pixels.data(), screen.pixels.size()), 0);
  // Pixel (100, 50) lies inside the box from (40, 40) to (239, 69). Pixels take three bytes with
  // blue first, so #336699 gives 0x99 here.
  const uint8_t* inside = screen.rowFromTop(50) + 100 * 3;
  EXPECT_EQ(inside[0], 0x99);  // the background's blue, not the field's white
}

}  // namespace
}  // namespace torvane::testing
