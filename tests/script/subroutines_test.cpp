// User commands with getparam, the pre-text routine with gettag, getret and the registrations
// of the special subroutines.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Checks calls from a script into its own subroutines and the values handed across. Tables of
// short scripts go through expectDump or expectError for user commands and getparam, while the
// Pretext cases build a game whose *pre routine runs before the display lines. Where engine state
// must be set or examined by hand, the test calls prepareInProcess first, touches the engine, and
// then lets playInProcess run the story.
class Subroutine : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(Subroutine, LeavesExpectedVariables) { expectDump(GetParam()); }

// A plain getparam target takes the argument's value, whereas i and s take the number of the
// variable passed. So %5 holding 1 gives %2=5, and $6 gives %3=6. In the replacement case, inc %1
// puts 1 into %9 and mov %%9,50 then writes %1, while _inc still reaches the built-in command. A
// value stored by getparam escapes the limits: 50 stays 50 under 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Subroutine,
    ::testing::Values(
        ScriptCase{"getparam_reads_every_form", "defsub cmd",
                   "mov %5,1\ncmd *Somewhere, \"text\", 7 + 1, %5, $6 : mov %20,1\ngoto *done\n"
                   "*cmd\ngetparam $1, $2, %1, i%2, s%3\nreturn\n*done",
                   "%1=8\n%2=5\n%3=6\n%5=1\n%20=1\n$1=*somewhere\n$2=text\n"},
        ScriptCase{"user_command_calls_another", "defsub outer\ndefsub inner",
                   "outer 5, $3\ngoto *done\n*outer\ngetparam %10, s%11\ninner %10 + 1\nmov $%11, \"done\"\nreturn\n"
                   "*inner\ngetparam %12\nadd %12, 100\nmov %13, %12\nreturn\n*done",
                   "%10=5\n%11=3\n%12=106\n%13=106\n$3=done\n"},
        ScriptCase{"user_command_replaces_a_built_in_one", "defsub inc",
                   "inc %1\n_inc %2\ngoto *done\n*inc\ngetparam i%9\nmov %%9, 50\nreturn\n*done",
                   "%1=50\n%2=1\n%9=1\n"},
        ScriptCase{"getparam_leaves_limits_alone", "defsub set\nintlimit 1,0,10",
                   "set 50\ngoto *done\n*set\ngetparam %1\nreturn\n*done", "%1=50\n"},
        ScriptCase{"getret_reads_the_untouched_registers", "", "mov %1,5\nmov $1,\"x\"\ngetret %1\ngetret $1", ""}),
    CaseName());

class SubroutineError : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(SubroutineError, IsReported) { expectError(GetParam()); }

// The scripts need no return or goto around *cmd because the expected error ends them there. The i
// and s forms accept only a variable of their own kind, so a plain 5 fails for i and %5 fails for
// s.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SubroutineError,
    ::testing::Values(
        ScriptCase{"defsub_name_beginning_with_underscore", "defsub _hidden", "",
                   "エラー: defsubサブルーチンの一文字目に_は使えません。"},
        ScriptCase{"getparam_with_an_unknown_form", "defsub cmd", "cmd 1\n*cmd\ngetparam x%1",
                   "エラー: getparam指定が間違っています。"},
        ScriptCase{"getparam_i_without_percent", "defsub cmd", "cmd 1\n*cmd\ngetparam i1",
                   "エラー: getparam指定が間違っています。"},
        ScriptCase{"getparam_reference_to_a_number", "defsub cmd", "cmd 5\n*cmd\ngetparam i%1",
                   "エラー: 数字変数があるべきところで数字変数がありません"},
        ScriptCase{"getparam_string_reference_to_a_numeric_variable", "defsub cmd", "cmd %5\n*cmd\ngetparam s%1",
                   "エラー: 文字変数があるべきところで数字変数がありません"},
        ScriptCase{"user_command_called_with_too_few_arguments", "defsub cmd", "cmd 1\n*cmd\ngetparam %1, %2",
                   "構文エラー: コンマが必要なところにコンマが有りません。"},
        ScriptCase{"getparam_outside_a_subroutine", "", "getparam %1",
                   "スタックエラー: getparamはサブルーチンの中でしか使えません。"},
        ScriptCase{"gettag_with_an_unknown_form", "pretextgosub *pre", "goto *text\n*pre\ngettag ?1\n*text\n[a]b",
                   "エラー: gettag指定が間違っています。"},
        ScriptCase{"getret_into_a_number", "", "getret 5", "構文エラー: getretの第一引数は数字／文字変数／配列です。"},
        ScriptCase{"textgosub_in_the_game_body", "", "textgosub *a\n*a", "構文エラー: 不正な命令\"textgosub\"です。"}),
    CaseName());

TEST(Gosub, CrossesScriptFiles) {
  GameFolder game;
  // The end command keeps play from running on into *far in the next file. Copying %1 into %2
  // after the gosub shows that the return came back to this file with the value already set.
  game.writeScript("0.txt", "*define\ngame\n*start\ngosub *far\nmov %2,%1\nend\n");
  game.writeScript("1.txt", "*far\nmov %1,7\nreturn\n");
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=7\n%2=7\n");
}

struct PretextCase {
  const char* name;
  const char* routine;  // the body of *pre before its return
  const char* text;     // the display lines of the story
  const char* expectedDump;
  const char* expectedText;
};

// googletest finds this overload through the type's namespace and prints the case name in failures
// rather than the raw bytes of the struct.
void PrintTo(const PretextCase& test, std::ostream* out) { *out << test.name; }

class Pretext : public ::testing::TestWithParam<PretextCase> {};

TEST_P(Pretext, RoutineReadsTheBracketAndTheTextFollows) {
  const PretextCase& test = GetParam();
  GameFolder game;
  // The goto jumps over the routine, so *pre runs only when a display line calls it and the
  // counters in the cases count those calls exactly.
  std::string body = std::string("goto *story\n*pre\n") + test.routine + "\nreturn\n*story\n" + test.text;
  game.writeScript("0.txt", gameScript(body, "pretextgosub *pre"));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, test.expectedDump);
  EXPECT_EQ(result.text, test.expectedText);
}

// The routine runs once per display line, tagged or not, so three lines give %1=3. Fields that the
// tag does not supply are set to empty or 0, which is why $1 is gone after the untagged third
// line. Blanks before a field are dropped but those after it are kept, as in "甲 ". The tag itself
// never reaches the displayed text.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Pretext,
    ::testing::Values(
        PretextCase{"name_and_number_fields", "gettag $1, %1\nadd %2, 1", "[太郎/3]こんにちは", "%1=3\n%2=1\n$1=太郎\n",
                    "こんにちは\n"},
        PretextCase{"double_bracket_as_the_rewritten_name_bracket", "gettag $1\nadd %2, 1", "[[花子]]さようなら",
                    "%2=1\n$1=花子\n", "さようなら\n"},
        PretextCase{"fields_beyond_the_closed_tag_are_empty", "gettag $1, $2, %3\nmov %3, %3 + 7",
                    "[名前]本文", "%3=7\n$1=名前\n", "本文\n"},
        PretextCase{"blanks_around_fields", "gettag $1, $2", "[ 甲 / 乙 ]本文", "$1=甲 \n$2=乙 \n", "本文\n"},
        PretextCase{"plain_text_line_has_no_tag", "gettag $1, %1\nadd %2, 1\nmov $3, $1", "一行目\n二行目",
                    "%2=2\n", "一行目\n二行目\n"},
        PretextCase{"each_line_calls_the_routine_once", "gettag $1\nadd %1, 1", "[甲]一\n[乙]二\n三", "%1=3\n",
                    "一\n二\n三\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// zenkakko is a text-window command; its switch is set directly here.
TEST(NameBracket, FullWidthBracketIsReadWithNameBracketsOn) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("goto *story\n*pre\ngettag $1, $2\nreturn\n*story\n【太郎/笑顔】やあ\n",
                                       "pretextgosub *pre"));
  // The switch is set between preparing and playing: the engine must exist first, and the line
  // must not yet have been read.
  InProcessRun run = prepareInProcess(game);
  run.engine->text.nameBrackets = true;
  playInProcess(run);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.str(1), "太郎");
  EXPECT_EQ(run.str(2), "笑顔");
  // The bracket is consumed as a tag, so only the text after it is displayed.
  EXPECT_EQ(run.displayedLines(), std::vector<std::string>{"やあ"});
}

TEST(Textgosub, CutsTheDisplayLineAfterEachWait) {
  GameFolder game;
  // The body ends the game before *tg so that the routine is entered only through textgosub.
  game.writeScript("0.txt", gameScript("あいう@えお\\\nend\n*tg\nreturn", "textgosub *tg"));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  // Each wait sign closes a line of its own, so one script line becomes two. The text record
  // doubles the backslash, so the single one in the script is expected as two.
  EXPECT_EQ(result.text, "あいう@\nえお\\\\\n");
}

TEST(Registrations, SetTheSpecialSubroutines) {
  GameFolder game;
  // These commands belong to the define section, so preparing the game is enough and the story is
  // not played.
  game.writeScript("0.txt", gameScript("", "textgosub *Tg\npretextgosub *pre\nrgosub *menu\nloadgosub *loaded"));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  const script::Subroutines& subroutines = run.engine->subroutines;
  EXPECT_TRUE(subroutines.textGosubOn);
  // Labels are kept without the asterisk and in lower case, so *Tg is stored as "tg".
  EXPECT_EQ(subroutines.textGosubLabel, "tg");
  EXPECT_TRUE(subroutines.pretextOn);
  EXPECT_EQ(subroutines.pretextLabel, "pre");
  EXPECT_EQ(subroutines.rightClickLabel, "menu");
  // Registering with rgosub also changes the right-click mode, here to 2.
  EXPECT_EQ(subroutines.rightClickMode, 2);
  EXPECT_TRUE(subroutines.loadGosubOn);
  EXPECT_EQ(subroutines.loadGosubLabel, "loaded");
}

TEST(Getret, ReadsTheReturnRegisters) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("getret %1\ngetret $1\ngetret ?1[2]", "intlimit 1,0,10\ndim ?1[3]"));
  InProcessRun run = prepareInProcess(game);
  // The registers are filled after preparation and before play, because the script's first command
  // already reads them.
  run.engine->returnRegisters.ret_value = 50;
  // The register takes the engine's own CP932 bytes, while the source text is in another encoding,
  // so the string is converted first.
  run.engine->returnRegisters.setString(base::sjis("結果"));
  playInProcess(run);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.engine->variables.getNum(1), 10);  // limits apply to a variable
  EXPECT_EQ(run.engine->variables.getElement(1, {2}), 50);  // not to an array element
  EXPECT_EQ(run.str(1), "結果");
}

TEST(ReturnRegisters, KeepAtMost255Bytes) {
  script::ReturnRegisters registers;
  // The string is 45 bytes too long. The excess is cut off silently and the first 255 bytes
  // remain.
  registers.setString(std::string(300, 'x'));
  EXPECT_EQ(registers.string(), std::string(255, 'x'));
}

}  // namespace
}  // namespace torvane::testing
